/*
 * Builds the text that describes a spreadsheet to the agent. The entry point collects lines in a
 * fixed order (what the file is, its size, import details where given, a profile per column,
 * sample rows, rules), joins them with newlines and cuts the result to a limit. Each profiled
 * column goes through field_line, which judges the column's kind from its leading values and then
 * picks the figures that suit that kind. The helpers keep no state between calls.
 */
#include "support/dataset_context.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

namespace halvex::test {

namespace {

constexpr std::size_t max_context_chars = 8000;
constexpr std::size_t max_fields = 60;
constexpr std::size_t kind_sample = 500;
constexpr std::size_t distinct_window = 10000;
constexpr std::size_t shown_top_values = 3;
constexpr std::size_t preview_rows = 5;
constexpr std::size_t preview_cell_chars = 60;

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts an optional minus, at least one digit and, after a point, at least one more digit:
// "-12.5" passes, while ".5", "5.", "+5" and "1e3" do not. number_of relies on this check before
// it calls std::stod, which would otherwise throw on text or quietly accept a numeric prefix.
bool plain_number(const std::string& text) {
    std::size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits) return false;
    if (at == text.size()) return true;
    if (text[at] != '.' || at + 1 == text.size()) return false;
    for (++at; at < text.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    return true;
}

// A number cell: currency signs, grouping, percent signs and spaces ignored; "(12)" is -12.
std::optional<double> number_of(const std::string& value) {
    // Only a cell wrapped as a whole counts as negative. The brackets are dropped below like the
    // other ignored signs, so the wrapping has to be noted first.
    bool negative_wrapped = value.size() > 1 && value.front() == '(' && value.back() == ')';
    std::string digits;
    for (std::size_t at = 0; at < value.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(value[at]);
        if (c == '(' || c == ')' || c == ',' || c == '$' || c == '%' || std::isspace(c)) continue;
        // These signs take several bytes in UTF-8, three for the euro and two for the pound and
        // yen. The index moves past all but one of them and the loop's own step takes the last.
        if (value.compare(at, 3, "€") == 0) { at += 2; continue; }
        if (value.compare(at, 2, "£") == 0 || value.compare(at, 2, "¥") == 0) { at += 1; continue; }
        digits.push_back(static_cast<char>(c));
    }
    if (!plain_number(digits)) return std::nullopt;
    double number = std::stod(digits);
    // Negating the absolute value keeps "(-12)" at -12 instead of turning it positive.
    return negative_wrapped ? -std::fabs(number) : number;
}

// ISO dates (and date-times) only: what the fixtures hold.
bool is_date(const std::string& value) {
    if (value.find('-') == std::string::npos && value.find('/') == std::string::npos) return false;
    // The length test also protects the fixed positions read below, the highest of which is 9.
    if (plain_number(value) || value.size() < 10) return false;
    for (std::size_t at : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(value[at]))) return false;
    // Text after the tenth character is not looked at, so "2024-03-05T10:00" counts as a date.
    // "2024/03/05" gets past the first test but fails here.
    return value[4] == '-' && value[7] == '-';
}

bool is_boolean(std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "true" || value == "false" || value == "yes" || value == "no";
}

// Numbers as the chat shows them to the agent: grouped with at most two decimals from 1,000 on,
// otherwise to the hundredth without trailing zeros.
std::string shown_number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::round(*value * 100) / 100);
    // The text has two decimals at this point, so stripping zeros stops at the point at the
    // latest: 1000 goes from "1000.00" to "1000." to "1000", and its own zeros survive.
    std::string fixed = text;
    while (fixed.back() == '0') fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
    if (std::fabs(*value) < 1000) return fixed;
    std::size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point), rest = point == std::string::npos ? "" : fixed.substr(point);
    std::size_t sign = whole[0] == '-' ? 1 : 0;
    // Commas go in from the right, so the positions still to come are not shifted: "1234567"
    // becomes "1234,567", then "1,234,567". Counting from the sign keeps "-123456" from becoming
    // "-,123,456".
    for (std::size_t at = whole.size(); at > sign + 3; at -= 3) whole.insert(at - 3, ",");
    return whole + rest;
}

// Profiles one column. Blank cells are left out of every figure, and the samples differ by
// purpose: the kind rests on the first kind_sample values, the distinct and top counts on the
// first distinct_window, and the number or date range on all of them.
std::string field_line(const std::string& name, const std::vector<std::string>& cells) {
    std::vector<std::string> kept;
    for (const auto& cell : cells)
        if (std::string value = trimmed(cell); !value.empty()) kept.push_back(value);
    std::size_t sampled = std::min(kept.size(), kind_sample), numbers = 0, dates = 0, booleans = 0;
    for (std::size_t at = 0; at < sampled; ++at) {
        numbers += number_of(kept[at]).has_value();
        dates += is_date(kept[at]);
        booleans += is_boolean(kept[at]);
    }
    // At least 1, so a column without values divides 0 by 1 and ends up as "text" with distinct=0.
    double n = static_cast<double>(std::max<std::size_t>(sampled, 1));
    // Nine in ten sampled values must fit, so 450 numbers among 500 make a number column and 449
    // do not. The kinds are tried in this order and the first that fits wins.
    std::string kind = numbers / n >= 0.9 ? "number" : dates / n >= 0.9 ? "date" : booleans / n >= 0.9 ? "boolean" : "text";

    std::vector<std::pair<std::string, std::size_t>> counts;  // in order of first appearance
    // Maps a value to its index in counts, which gives quick lookup while counts itself keeps the
    // order of appearance.
    std::map<std::string, std::size_t> position;
    for (std::size_t at = 0; at < std::min(kept.size(), distinct_window); ++at) {
        auto [found, added] = position.emplace(kept[at], counts.size());
        if (added) counts.emplace_back(kept[at], 0);
        ++counts[found->second].second;
    }
    std::string line = "- " + name + " [" + kind + "]";
    if (kind == "number") {
        std::optional<double> min, max;
        double sum = 0;
        std::size_t parsed = 0;
        // Up to a tenth of the sample, and any value after it, may not be a number. Such values
        // are skipped, and the mean divides by the parsed ones only.
        for (const auto& value : kept)
            if (auto number = number_of(value)) {
                min = min ? std::min(*min, *number) : *number;
                max = max ? std::max(*max, *number) : *number;
                sum += *number;
                ++parsed;
            }
        std::string mean = parsed ? shown_number(sum / static_cast<double>(parsed)) : shown_number(std::nullopt);
        line += " min=" + shown_number(min) + " max=" + shown_number(max) + " mean=" + mean + " sum=" +
                (parsed ? shown_number(sum) : shown_number(std::nullopt));
    } else if (kind == "date") {
        std::optional<std::string> first, last;
        for (const auto& value : kept)
            if (is_date(value)) {
                // Comparing as text gives date order because the year comes first, then month and
                // day in fixed width.
                if (!first || value < *first) first = value;
                if (!last || value > *last) last = value;
            }
        line += " from=" + first.value_or("—") + " to=" + last.value_or("—");
    } else {
        line += " distinct=" + std::to_string(counts.size());
    }
    // Stability matters: values with equal counts stay in order of first appearance, which keeps
    // the top list predictable.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!counts.empty()) {
        line += "; top: ";
        for (std::size_t at = 0; at < std::min(counts.size(), shown_top_values); ++at)
            line += (at ? ", " : "") + counts[at].first.substr(0, 60) + " (" + std::to_string(counts[at].second) + ")";
    }
    return line;
}

std::string preview_cell(const std::string& text) {
    // Cut by characters, not bytes: the fixtures are ASCII apart from a few punctuation marks.
    return text.size() > preview_cell_chars ? text.substr(0, preview_cell_chars) + "…" : text;
}

}  // namespace

std::string dataset_context(const std::string& source_name, const Table& table, const DatasetContextOptions& options) {
    std::vector<std::string> lines;
    lines.push_back(options.temporary ? "Attached file (temporary analysis only — NOT saved): " + (options.file_name.empty() ? source_name : options.file_name)
                                      : "Imported dataset (already saved — do not import it again): " + source_name);
    std::string size = "Rows: " + std::to_string(table.rows.size());
    if (options.stored_rows) size += " (" + std::to_string(*options.stored_rows) + " stored for querying)";
    lines.push_back(size + "; fields: " + std::to_string(table.headers.size()));
    if (options.integration_id) lines.push_back("Integration id: " + *options.integration_id);
    // The knowledge state is shown only together with an AI Feed choice; without one, the whole
    // line is left out.
    if (options.ai_feed)
        lines.push_back(std::string("AI Feed: ") + (*options.ai_feed ? "on" : "off") + "; AI Knowledge: " + (options.knowledge ? "indexed" : "not indexed"));
    lines.push_back("Field profile:");
    for (std::size_t column = 0; column < std::min(table.headers.size(), max_fields); ++column) {
        std::vector<std::string> cells;
        // A row shorter than the header counts as blank in the columns it lacks.
        for (const auto& row : table.rows) cells.push_back(column < row.size() ? row[column] : "");
        lines.push_back(field_line(table.headers[column], cells));
    }
    if (table.headers.size() > max_fields) lines.push_back("… " + std::to_string(table.headers.size() - max_fields) + " more fields");
    // At most five sample rows for a temporary file and three for an imported one, fewer when the
    // table is smaller.
    std::size_t samples = std::min(table.rows.size(), std::min(preview_rows, options.temporary ? preview_rows : std::size_t{3}));
    if (samples > 0) {
        lines.push_back("Sample rows (first " + std::to_string(samples) + "):");
        for (std::size_t at = 0; at < samples; ++at) {
            // The ordered type keeps the columns in file order, where the plain json type would
            // sort them by name. All columns appear here, also those beyond max_fields.
            nlohmann::ordered_json row;
            for (std::size_t column = 0; column < table.headers.size(); ++column)
                row[table.headers[column]] = preview_cell(column < table.rows[at].size() ? table.rows[at][column] : "");
            lines.push_back(row.dump());
        }
    }
    lines.push_back(options.temporary ? "Rules: answer from this profile and the sample rows; never print the full dataset or raw rows; do not save, "
                                        "upload or import this file unless the user explicitly asks to."
                                      : "Rules: answer from this profile; never print the full dataset or raw rows; do not create a report unless "
                                        "the user explicitly asks for one.");
    std::string text;
    for (std::size_t at = 0; at < lines.size(); ++at) text += (at ? "\n" : "") + lines[at];
    // The limit applies before the mark is added, so a cut text is slightly longer than
    // max_context_chars. As the cut is at the end, the header lines and first profiles are what
    // remains.
    return text.size() > max_context_chars ? text.substr(0, max_context_chars) + "\n…" : text;
}

}  // namespace halvex::test
