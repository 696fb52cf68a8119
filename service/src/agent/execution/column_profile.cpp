#include "agent/execution/column_profile.h"

#include <algorithm>
#include <map>

namespace halvex {

std::vector<ValueCount> value_counts(const DatasetSource& source, std::size_t column) {
    std::map<std::string, std::size_t> counts;
    std::vector<ValueCount> sorted;
    for (const auto& row : source.rows) {
        if (!row[column].present()) continue;
        auto [entry, added] = counts.try_emplace(row[column].text, sorted.size());
        if (added) sorted.push_back({row[column].text, 0});
        ++sorted[entry->second].records;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ValueCount& a, const ValueCount& b) { return a.records > b.records; });
    return sorted;
}

std::size_t empty_cells(const DatasetSource& source, std::size_t column) {
    return static_cast<std::size_t>(std::count_if(source.rows.begin(), source.rows.end(), [column](const auto& row) { return !row[column].present(); }));
}

std::string kind_name(DatasetValue::Kind kind) {
    switch (kind) {
        case DatasetValue::Kind::number: return "number";
        case DatasetValue::Kind::date: return "date";
        case DatasetValue::Kind::text: return "text";
        default: return "empty";
    }
}

}  // namespace halvex
