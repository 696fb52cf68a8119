/*
 * Turns an attached file into a DatasetSource, the same form stored data has, so that it can be
 * queried alike. The full route parses the delimited text sent with the question; the other two
 * rebuild rows from the profile through profile_rows. Of those, attached_profile_source mixes in
 * rows made from frequent values, while attached_sample_source gives a source only when the sample
 * is the whole file.
 */
#include "agent/execution/attached_rows.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "datasets/delimited_text.h"

namespace halvex {

namespace {

constexpr std::size_t max_attached_columns = 500;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Either the extension or the MIME type is enough, so a ".csv" sent with an unknown type still
// counts as text.
bool is_delimited_text(const AttachedFile& file) {
    std::string name = lower(file.name), type = lower(file.mime_type);
    return ends_with(name, ".csv") || ends_with(name, ".tsv") || ends_with(name, ".txt") || type == "text/csv" ||
           type == "text/tab-separated-values" || type == "text/plain";
}

std::string without_extension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // Only the last extension goes: "sales.2025.csv" becomes "sales.2025". A name whose only dot
    // comes first, such as ".csv", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

DatasetValue::Kind kind_named(const std::string& kind) {
    if (kind == "number") return DatasetValue::Kind::number;
    if (kind == "date") return DatasetValue::Kind::date;
    // "boolean" has no kind of its own here and is handled as text.
    return DatasetValue::Kind::text;
}

// "Acme (300), Globex (120)" -> {"Acme", "Globex"}
std::vector<std::string> top_values(const std::string& top) {
    std::vector<std::string> values;
    std::size_t at = 0;
    while (at < top.size()) {
        std::size_t open = top.find(" (", at);
        if (open == std::string::npos) break;
        values.push_back(top.substr(at, open - at));
        std::size_t next = top.find("), ", open);
        if (next == std::string::npos) break;
        // Skips the three characters "), ": in the example above they start at 9, so "Globex" is
        // read from 12.
        at = next + 3;
    }
    return values;
}

}  // namespace

std::optional<DatasetSource> attached_rows_source(const AttachedFile& file) {
    if (!is_delimited_text(file)) return std::nullopt;
    auto cells = read_delimited_text(file.content, max_attached_rows, max_attached_columns);
    if (!cells || cells->header.empty()) return std::nullopt;
    DatasetSource source;
    source.name = without_extension(file.name);
    source.type = "attached file";
    source.columns = cells->header;
    for (const auto& row : cells->rows) {
        std::vector<DatasetValue> values;
        for (const std::string& cell : row) values.push_back(parse_dataset_value(cell));
        source.rows.push_back(std::move(values));
    }
    source.total_rows = cells->total_rows;
    // If the reader counted 250000 rows and returned 100000, the source is marked as cut.
    source.truncated = cells->total_rows > source.rows.size();
    settle_column_kinds(source);
    return source;
}

// The profile's fields with the sample rows, and with a row per most frequent value when asked.
DatasetSource profile_rows(const AttachedProfile& profile, bool with_top_values) {
    DatasetSource source;
    source.name = without_extension(profile.file_name);
    source.type = "attached file";
    for (const AttachedField& field : profile.fields) {
        source.columns.push_back(field.name);
        source.column_kinds.push_back(kind_named(field.kind));
    }
    // Asks `cell` for every column in turn, so each row has exactly one value per column, in
    // column order.
    auto add_row = [&source](const std::function<std::string(std::size_t)>& cell) {
        std::vector<DatasetValue> row;
        for (std::size_t column = 0; column < source.columns.size(); ++column) row.push_back(parse_dataset_value(cell(column)));
        source.rows.push_back(std::move(row));
    };
    for (const std::string& text : profile.sample_rows) {
        // With exceptions off, broken JSON comes back as a discarded value, which is no object, so
        // the line below skips it.
        nlohmann::json sample = nlohmann::json::parse(text, nullptr, false);
        if (!sample.is_object()) continue;
        add_row([&](std::size_t column) {
            auto value = sample.find(source.columns[column]);
            return value != sample.end() && value->is_string() ? value->get<std::string>() : std::string();
        });
    }
    // Each frequent value gets a row of its own that is blank in the other columns; the values of
    // different fields never share a record.
    for (std::size_t field = 0; field < profile.fields.size() && with_top_values; ++field)
        for (const std::string& value : top_values(profile.fields[field].top))
            add_row([&](std::size_t column) { return column == field ? value : std::string(); });
    source.total_rows = source.rows.size();
    return source;
}

DatasetSource attached_profile_source(const AttachedProfile& profile) { return profile_rows(profile, true); }

std::optional<DatasetSource> attached_sample_source(const AttachedProfile& profile) {
    // The count is compared as text, so "3" matches three sample rows but any other spelling of
    // the number gives no source.
    if (profile.sample_rows.empty() || profile.rows != std::to_string(profile.sample_rows.size())) return std::nullopt;
    DatasetSource source = profile_rows(profile, false);
    // A sample row that did not parse was skipped, and the rest would no longer be the whole file.
    if (source.rows.size() != profile.sample_rows.size()) return std::nullopt;
    settle_column_kinds(source);
    return source;
}

}  // namespace halvex
