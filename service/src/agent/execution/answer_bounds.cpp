/*
 * Keeps an answer within its size limits, once for the Markdown text and once for the structured
 * result. bounded_markdown splits the text into lines, shortens plain lines and whole tables
 * separately, joins them again and cuts the total to a byte limit. bounded_result walks the JSON
 * recursively and repeats the walk with smaller caps until the dump fits. Text limits count code
 * points while the overall limits count bytes, so cuts are placed with the UTF-8 helpers. Markdown
 * cuts also take care of backslash escapes.
 */
#include "agent/execution/answer_bounds.h"

#include <algorithm>
#include <vector>

#include "core/figure_format.h"

namespace halvex {

namespace {

const std::string ellipsis = "…";
const std::string long_answer_note = "\n\n_The answer is longer than shown here: ask a narrower question, for example with a filter or a top 10._";

// In UTF-8 the continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
// points.
bool starts_code_point(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t code_points(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_code_point));
}

// Byte offset of code point `index` (the size when the text is shorter).
std::size_t offset_of(const std::string& text, std::size_t index) {
    std::size_t seen = 0;
    // In "aéb", index 2 gives offset 3, because "é" takes two bytes. The counter moves on only at
    // bytes that start a code point.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (starts_code_point(text[i]) && seen++ == index) return i;
    return text.size();
}

// An odd run of backslashes before the position escapes it; an even run is made of escaped
// backslashes. So the bar in "\|" is escaped and the one in "\\|" is not.
bool escaped_at(const std::string& text, std::size_t at) {
    std::size_t backslashes = 0;
    while (at > backslashes && text[at - backslashes - 1] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

// Escaped Markdown cut before byte `end`: a backslash whose character was cut off goes too, so that it
// does not escape what follows.
std::string markdown_prefix(const std::string& text, std::size_t end) {
    while (end > 0 && end < text.size() && !starts_code_point(text[end])) --end;
    std::string kept = text.substr(0, end);
    // Asks whether a character placed right after the cut would be escaped: a kept text ending in
    // one backslash loses it, one ending in two keeps both.
    if (escaped_at(kept + " ", kept.size())) kept.pop_back();
    return kept;
}

std::string shortened_markdown(const std::string& text, std::size_t limit) {
    if (code_points(text) <= limit) return text;
    // The ellipsis comes on top of the limit, so a shortened text has up to limit + 1 code points.
    return markdown_prefix(text, offset_of(text, limit)) + ellipsis;
}

// A long word keeps its closing emphasis and punctuation ("**name…**.").
std::string shortened_word(const std::string& word, std::size_t limit) {
    if (code_points(word) <= limit) return word;
    static const std::string closing = "*_`\"').,:;!?";
    // Up to four closing characters are set aside and put back after the ellipsis. An escaped one
    // is left with the word, since the cut could part it from its backslash.
    std::size_t tail = word.size();
    while (tail > 0 && word.size() - tail < 4 && closing.find(word[tail - 1]) != std::string::npos) --tail;
    while (tail < word.size() && escaped_at(word, tail)) ++tail;
    return shortened_markdown(word.substr(0, tail), limit) + word.substr(tail);
}

// Shortens long words first and the whole line afterwards, so one overlong word does not use up
// the line. Splitting at single spaces turns a run of spaces into empty words, which keeps
// indentation as it was.
std::string bounded_line(const std::string& line, const AnswerBounds& bounds) {
    std::string result;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t space = line.find(' ', at);
        std::size_t end = space == std::string::npos ? line.size() : space;
        result += shortened_word(line.substr(at, end - at), bounds.cell_characters);
        if (space == std::string::npos) break;
        result += ' ';
        at = space + 1;
    }
    return shortened_markdown(result, bounds.line_characters);
}

bool is_table_line(const std::string& line) { return !line.empty() && line[0] == '|'; }

// The cells of a table line "| a | b |", still escaped.
std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts after the leading bar. An escaped bar is part of the cell, so "| a \| b | c |" has
    // two cells.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|' && !escaped_at(line, i)) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    // Text after the last bar is a cell as well when a row lacks its closing bar; mere spaces are
    // not.
    if (cell.find_first_not_of(' ') != std::string::npos) cells.push_back(cell);
    for (std::string& c : cells) {
        std::size_t first = c.find_first_not_of(' ');
        c = first == std::string::npos ? std::string() : c.substr(first, c.find_last_not_of(' ') - first + 1);
    }
    return cells;
}

std::string count_text(std::size_t count) { return grouped_integer(static_cast<std::int64_t>(count)); }

// A table's lines within the bounds, followed by a note when rows or columns were left out.
std::vector<std::string> bounded_table(const std::vector<std::string>& lines, const AnswerBounds& bounds) {
    std::vector<std::string> result;
    // The heading and the separator line are not rows, hence the 2 here and in the loop limit
    // below.
    std::size_t columns = 0, rows = lines.size() > 2 ? lines.size() - 2 : 0;
    for (std::size_t i = 0; i < lines.size() && result.size() < bounds.table_rows + 2; ++i) {
        std::vector<std::string> cells = cells_of(lines[i]);
        // Counted before the cut, so that the note can name the full number of columns in the
        // widest line visited.
        columns = std::max(columns, cells.size());
        std::string line = "|";
        for (std::size_t c = 0; c < cells.size() && c < bounds.table_columns; ++c)
            line += " " + shortened_markdown(cells[c], bounds.cell_characters) + " |";
        result.push_back(line);
    }
    std::vector<std::string> left_out;
    // With a bound of 50 and 120 rows, the note says "the first 50 of 120 rows".
    if (rows > bounds.table_rows) left_out.push_back("the first " + count_text(bounds.table_rows) + " of " + count_text(rows) + " rows");
    if (columns > bounds.table_columns)
        left_out.push_back("the first " + count_text(bounds.table_columns) + " of " + count_text(columns) + " columns");
    if (!left_out.empty()) {
        // The empty line ends the Markdown table; without it the note would be read as another
        // row.
        result.push_back("");
        result.push_back("_Showing " + left_out[0] + (left_out.size() > 1 ? " and " + left_out[1] : "") + "._");
    }
    return result;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find('\n', at);
        // A final line break yields an empty last line, so joining the lines with breaks again
        // keeps it.
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 1;
    }
}

std::string cut_to_bytes(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // When the limit has no room for the note, the text ends in the ellipsis alone.
    if (limit <= long_answer_note.size() + ellipsis.size()) return markdown_prefix(text, limit - std::min(limit, ellipsis.size())) + ellipsis;
    std::size_t budget = limit - long_answer_note.size();
    // Prefers to end at a line break, unless that would give up more than half of the budget. With
    // a budget of 1000 bytes, a last break at 700 is used, while one at 300 leads to a cut inside
    // the line.
    std::size_t line_break = text.rfind('\n', budget);
    std::string kept = line_break != std::string::npos && line_break >= budget / 2 ? text.substr(0, line_break)
                                                                                    : markdown_prefix(text, budget - ellipsis.size()) + ellipsis;
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' ')) kept.pop_back();
    // Trailing breaks and spaces were removed because the note brings its own empty line.
    return kept + long_answer_note;
}

// The limits for one walk over the structured result, handed down through the recursion;
// bounded_result makes them smaller between walks.
struct ResultCaps {
    std::size_t characters, items, columns;
};

// Declared ahead because bounded_value and bounded_table_component call each other.
nlohmann::json bounded_value(const nlohmann::json& value, const ResultCaps& caps);

std::string table_note(std::size_t rows, std::size_t columns, const ResultCaps& caps) {
    std::vector<std::string> shown;
    if (rows > caps.items) shown.push_back("first " + count_text(caps.items) + " of " + count_text(rows) + " rows");
    if (columns > caps.columns) shown.push_back("first " + count_text(caps.columns) + " of " + count_text(columns) + " columns");
    if (shown.empty()) return "";
    return " (" + shown[0] + (shown.size() > 1 ? ", " + shown[1] : "") + ")";
}

// A table component: its first columns and rows, each row holding the kept columns only.
nlohmann::json bounded_table_component(const nlohmann::json& table, const ResultCaps& caps) {
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [key, member] : table.items())
        if (key != "columns" && key != "rows") result[shortened(key, caps.characters)] = bounded_value(member, caps);
    // The table is const, so reading a missing key would be undefined behaviour; the caller must
    // have checked that "columns" is there and is an array.
    const nlohmann::json& columns = table["columns"];
    nlohmann::json kept_columns = nlohmann::json::array();
    for (std::size_t c = 0; c < columns.size() && c < caps.columns; ++c) kept_columns.push_back(bounded_value(columns[c], caps));
    result["columns"] = kept_columns;
    std::size_t row_count = 0;
    if (table.contains("rows") && table["rows"].is_array()) {
        const nlohmann::json& rows = table["rows"];
        row_count = rows.size();
        nlohmann::json kept_rows = nlohmann::json::array();
        for (std::size_t r = 0; r < rows.size() && r < caps.items; ++r) {
            // Rows that are not objects have no column names to pick by, so they are bounded like
            // other values.
            if (!rows[r].is_object()) {
                kept_rows.push_back(bounded_value(rows[r], caps));
                continue;
            }
            nlohmann::json row = nlohmann::json::object();
            for (std::size_t c = 0; c < columns.size() && c < caps.columns; ++c) {
                if (!columns[c].is_string()) continue;
                // Looked up by the full column name but stored under the shortened one, so that
                // the row's keys still match the bounded "columns".
                auto cell = rows[r].find(columns[c].get<std::string>());
                if (cell != rows[r].end()) row[kept_columns[c].get<std::string>()] = bounded_value(*cell, caps);
            }
            kept_rows.push_back(row);
        }
        result["rows"] = kept_rows;
    }
    std::string note = table_note(row_count, columns.size(), caps);
    if (note.empty()) return result;
    bool titled = result.contains("title") && result["title"].is_string();
    // The note is added after the title was shortened, so it is not cut itself: "Sales" becomes
    // "Sales (first 50 of 120 rows)".
    result["title"] = (titled ? result["title"].get<std::string>() : std::string("Details")) + note;
    return result;
}

nlohmann::json bounded_value(const nlohmann::json& value, const ResultCaps& caps) {
    if (value.is_string()) return shortened(value.get<std::string>(), caps.characters);
    if (value.is_array()) {
        nlohmann::json result = nlohmann::json::array();
        for (std::size_t i = 0; i < value.size() && i < caps.items; ++i) result.push_back(bounded_value(value[i], caps));
        return result;
    }
    // Numbers, booleans and null pass through unchanged.
    if (!value.is_object()) return value;
    // Reading "type" as a JSON value lets it be compared even when it is not a string. Tables need
    // their own path so that columns and row members are cut together.
    if (value.value("type", nlohmann::json()) == "table" && value.contains("columns") && value["columns"].is_array())
        return bounded_table_component(value, caps);
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) result[shortened(key, caps.characters)] = bounded_value(member, caps);
    return result;
}

}  // namespace

// For plain text: it does not look at escapes, so Markdown goes through shortened_markdown
// instead.
std::string shortened(const std::string& text, std::size_t limit) {
    if (code_points(text) <= limit) return text;
    return text.substr(0, offset_of(text, limit)) + ellipsis;
}

std::string bounded_markdown(const std::string& markdown, const AnswerBounds& bounds) {
    std::vector<std::string> lines = lines_of(markdown);
    std::string text;
    auto append = [&text](const std::string& line) {
        // The break goes in front of a line and only when there is text already, so empty lines at
        // the very start are dropped.
        if (!text.empty()) text += '\n';
        text += line;
    };
    for (std::size_t i = 0; i < lines.size();) {
        if (!is_table_line(lines[i])) {
            append(bounded_line(lines[i++], bounds));
            if (text.size() > bounds.answer_bytes) break;  // the rest would be cut anyway
            continue;
        }
        std::size_t end = i;
        while (end < lines.size() && is_table_line(lines[end])) ++end;
        // Consecutive table lines are handled as one block, because the row count and the note
        // concern the whole table.
        std::vector<std::string> table(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(end));
        for (const std::string& line : bounded_table(table, bounds)) append(line);
        i = end;
    }
    return cut_to_bytes(text, bounds.answer_bytes);
}

nlohmann::json bounded_result(const nlohmann::json& result, const AnswerBounds& bounds) {
    ResultCaps caps{bounds.result_characters, bounds.result_items, bounds.result_columns};
    nlohmann::json bounded = bounded_value(result, caps);
    // Invalid UTF-8 is replaced while measuring, as dump would otherwise throw. Halving the
    // character cap ends the loop: from 200 it goes to 100, 50, 25, 12 and 6, where it stops.
    while (bounded.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() > bounds.result_bytes && caps.characters > 8) {
        caps = {caps.characters / 2, std::max<std::size_t>(caps.items / 2, 5), std::max<std::size_t>(caps.columns / 2, 5)};
        // Starts again from the full result, so the notes give the original counts and texts do
        // not collect several ellipses.
        bounded = bounded_value(result, caps);
    }
    if (bounded.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() <= bounds.result_bytes) return bounded;
    return {{"title", result.is_object() ? bounded.value("title", nlohmann::json("Result")) : nlohmann::json("Result")},
            {"summary", "The structured result is too large to keep."}};
}

}  // namespace halvex
