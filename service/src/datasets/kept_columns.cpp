/*
 * Checks the column list of an import request, converts it to and from its stored JSON form, and
 * maps a column's kind name to the analyst's kind. Checking stops at the first problem, whereas
 * reading the stored form back fills gaps with defaults.
 */
#include "datasets/kept_columns.h"

#include <set>

namespace halvex {

namespace {

const std::set<std::string> known_kinds = {"number", "date", "boolean", "text"};

}  // namespace

Result<std::vector<KeptColumn>> read_kept_columns(const nlohmann::json& columns) {
    if (!columns.is_array() || columns.empty()) return bad_request("columns must be a list of at least one column.");
    if (columns.size() > max_kept_columns)
        return bad_request("A dataset may have at most " + std::to_string(max_kept_columns) + " columns; this one has " +
                           std::to_string(columns.size()) + ".");
    std::vector<KeptColumn> read;
    std::set<std::string> names;
    for (const nlohmann::json& column : columns) {
        // Columns already accepted are in read, so its size plus one is this column's position,
        // counted from 1.
        std::string position = "Column " + std::to_string(read.size() + 1);
        // contains() has to come before each lookup, because operator[] on a const object requires
        // the key to exist.
        if (!column.is_object() || !column.contains("name") || !column["name"].is_string() || !column.contains("kind") || !column["kind"].is_string())
            return bad_request(position + " must be an object with a text name and kind.");
        std::string name = column["name"].get<std::string>();
        std::string kind = column["kind"].get<std::string>();
        if (name.empty()) return bad_request(position + " has an empty name.");
        if (name.size() > max_column_name_bytes) return bad_request(position + "'s name is longer than 1,024 bytes.");
        // Names are compared exactly, so "Price" and "price" are two different columns.
        if (!names.insert(name).second) return bad_request("The column name \"" + name + "\" appears twice.");
        // Only the first 40 bytes of an unknown kind are repeated in the message.
        if (!known_kinds.count(kind)) return bad_request(position + " has the kind \"" + kind.substr(0, 40) + "\"; kinds are number, date, boolean and text.");
        read.push_back({std::move(name), std::move(kind)});
    }
    return read;
}

nlohmann::json kept_columns_json(const std::vector<KeptColumn>& columns) {
    nlohmann::json list = nlohmann::json::array();
    for (const KeptColumn& column : columns) list.push_back({{"name", column.name}, {"kind", column.kind}});
    return list;
}

std::vector<KeptColumn> kept_columns_of(const nlohmann::json& json) {
    std::vector<KeptColumn> columns;
    // Anything but a list gives no columns; an entry lacking its kind is read as text.
    if (!json.is_array()) return columns;
    for (const nlohmann::json& column : json) columns.push_back({column.value("name", ""), column.value("kind", "text")});
    return columns;
}

DatasetValue::Kind analyst_kind(const std::string& kind) {
    if (kind == "number") return DatasetValue::Kind::number;
    if (kind == "date") return DatasetValue::Kind::date;
    // "missing" is not among known_kinds, so read_kept_columns never lets it through.
    if (kind == "missing") return DatasetValue::Kind::missing;
    // Text, boolean and unknown kinds end here.
    return DatasetValue::Kind::text;
}

}  // namespace halvex
