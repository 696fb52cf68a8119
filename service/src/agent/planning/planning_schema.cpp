/*
 * Summarises the organisation's datasets as JSON for planning: names, row counts, and columns with
 * their kind and, where there is one, a value range or some frequent texts. planning_schema picks
 * the datasets, add_dataset walks the columns of one, and column_json describes a single column.
 * The same PlanningSchema is passed through these steps by reference, so its counts of column
 * names and sample values grow as the entries are made.
 */
#include "agent/planning/planning_schema.h"

#include <algorithm>
#include <map>
#include <vector>

#include "agent/understanding/date_period.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

std::string kind_name(Kind kind) {
    switch (kind) {
        case Kind::text: return "text";
        case Kind::number: return "number";
        case Kind::date: return "date";
        default: return "empty";
    }
}

// The column's most frequent text values that occur at least twice, most frequent first.
std::vector<std::string> frequent_values(const DatasetSource& source, std::size_t column) {
    // The map keeps values in byte order and the later sort is stable, so ties stay in that order:
    // Oslo 5 times, Bergen 3, Alta 3 and Narvik once give Oslo, Alta, Bergen.
    std::map<std::string, std::size_t> counts;
    for (const auto& row : source.rows)
        if (row[column].kind == Kind::text && row[column].text.size() <= PlanningSchema::max_sample_characters) ++counts[row[column].text];
    std::vector<std::pair<std::string, std::size_t>> ranked;
    for (const auto& [value, count] : counts)
        if (count >= 2) ranked.emplace_back(value, count);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> values;
    for (std::size_t i = 0; i < ranked.size() && i < PlanningSchema::max_sample_values; ++i) values.push_back(ranked[i].first);
    return values;
}

nlohmann::json column_json(const DatasetSource& source, std::size_t column, PlanningSchema& schema) {
    Kind kind = source.column_kinds[column];
    nlohmann::json json = {{"name", source.columns[column]}, {"kind", kind_name(kind)}};
    ++schema.column_names;
    if (kind == Kind::number || kind == Kind::date) {
        // Until any is set, low and high are mere placeholders; taking the first value outright
        // keeps a column of 5 to 9 from reporting a minimum of 0.
        bool any = false;
        double low = 0, high = 0;
        for (const auto& row : source.rows) {
            if (row[column].kind != kind) continue;
            double value = kind == Kind::number ? row[column].number : static_cast<double>(row[column].date_ms);
            low = any ? std::min(low, value) : value;
            high = any ? std::max(high, value) : value;
            any = true;
        }
        // A column without a single cell of its kind gets no min or max.
        if (!any) return json;
        if (kind == Kind::number) json["min"] = low, json["max"] = high;
        else json["min"] = day_label(static_cast<std::int64_t>(low)), json["max"] = day_label(static_cast<std::int64_t>(high));
    } else if (kind == Kind::text) {
        json["values"] = frequent_values(source, column);
        schema.sample_values += json["values"].size();
    }
    return json;
}

void add_dataset(const DatasetSource& source, PlanningSchema& schema) {
    // Columns past max_columns are left out and not counted, while rows gives the dataset's full
    // row count.
    nlohmann::json columns = nlohmann::json::array();
    for (std::size_t column = 0; column < source.columns.size() && column < PlanningSchema::max_columns; ++column)
        columns.push_back(column_json(source, column, schema));
    schema.datasets.push_back({{"name", source.name}, {"rows", source.rows.size()}, {"columns", columns}});
}

}  // namespace

PlanningSchema planning_schema(const OrganisationRecords& records, const std::string& conversation_dataset) {
    PlanningSchema schema;
    for (const DatasetSource& source : records.sources)
        if (!conversation_dataset.empty() && source.name == conversation_dataset) {
            add_dataset(source, schema);
            return schema;
        }
    // Reached when the conversation has no dataset yet or names one the records do not hold.
    for (const DatasetSource& source : records.sources) {
        if (schema.datasets.size() == PlanningSchema::max_datasets) break;
        add_dataset(source, schema);
    }
    return schema;
}

}  // namespace halvex
