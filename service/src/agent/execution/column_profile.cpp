/*
 * Answers simple questions about one column: its values and their counts, its empty cells, its
 * dates and its numbers. Each function has two routes that must agree: a source marked `kept` is
 * queried in SQL through a DatasetTable, any other is read from its rows in memory. In SQL the
 * storage type tells the kind, with real for a number, integer for a date in milliseconds and NULL
 * for an empty cell.
 */
#include "agent/execution/column_profile.h"

#include <algorithm>
#include <map>

#include "datasets/dataset_table.h"

namespace halvex {

namespace {

// A kept table's counts, counted over every row in place.
std::vector<ValueCount> kept_value_counts(const DatasetSource& source, std::size_t column) {
    DatasetTable table(source);
    std::string v = DatasetTable::typed(column), o = DatasetTable::original(column);
    std::vector<ValueCount> counts;
    // The first row_id of each value breaks ties, which gives the order of first appearance that
    // the in-memory route gets from its stable sort.
    for (const auto& row : table.select("SELECT o, n FROM (SELECT " + o + " AS o, COUNT(*) AS n, MIN(row_id) AS f FROM " + table.from({column}) +
                                            " WHERE " + v + " IS NOT NULL GROUP BY " + o + ") ORDER BY n DESC, f",
                                        {}))
        counts.push_back({sql_text(row[0]), static_cast<std::size_t>(sql_number(row[1]))});
    return counts;
}

}  // namespace

std::vector<ValueCount> value_counts(const DatasetSource& source, std::size_t column) {
    if (source.kept) return kept_value_counts(source, column);
    std::map<std::string, std::size_t> counts;
    std::vector<ValueCount> sorted;
    for (const auto& row : source.rows) {
        if (!row[column].present()) continue;
        // The map holds each value's place in `sorted`, which fills in order of first appearance.
        // The values b, a, b, a, c end as b 2, a 2, c 1, because the stable sort leaves equal
        // counts in that order.
        auto [entry, added] = counts.try_emplace(row[column].text, sorted.size());
        if (added) sorted.push_back({row[column].text, 0});
        ++sorted[entry->second].records;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ValueCount& a, const ValueCount& b) { return a.records > b.records; });
    return sorted;
}

std::size_t empty_cells(const DatasetSource& source, std::size_t column) {
    if (source.kept) {
        DatasetTable table(source);
        return static_cast<std::size_t>(
            sql_number(table.select("SELECT COUNT(*) FROM " + table.from({column}) + " WHERE " + DatasetTable::typed(column) + " IS NULL", {})[0][0]));
    }
    return static_cast<std::size_t>(std::count_if(source.rows.begin(), source.rows.end(), [column](const auto& row) { return !row[column].present(); }));
}

bool holds_date_within(const DatasetSource& source, std::size_t column, std::int64_t from_ms, std::int64_t to_ms) {
    if (source.kept) {
        DatasetTable table(source);
        std::string v = DatasetTable::typed(column);
        // The type check comes first because a number would otherwise compare with the bounds as
        // if it were a date. EXISTS gives exactly one row, 0 or 1.
        std::string sql = "SELECT EXISTS (SELECT 1 FROM " + table.from({column}) + " WHERE typeof(" + v + ") = 'integer' AND " + v + " >= ? AND " + v + " < ?)";
        return sql_number(table.select(sql, {from_ms, to_ms})[0][0]) != 0;
    }
    return std::any_of(source.rows.begin(), source.rows.end(), [&](const auto& row) {
        return row[column].kind == DatasetValue::Kind::date && row[column].date_ms >= from_ms && row[column].date_ms < to_ms;
    });
}

std::vector<double> column_numbers(const DatasetSource& source, std::size_t column) {
    std::vector<double> values;
    if (source.kept) {
        DatasetTable table(source);
        std::string v = DatasetTable::typed(column);
        for (const auto& row : table.select("SELECT " + v + " FROM " + table.from({column}) + " WHERE typeof(" + v + ") = 'real' ORDER BY 1", {}))
            values.push_back(sql_number(row[0]));
        return values;
    }
    // Cells that hold text or dates are left out, so the result can be shorter than the column.
    for (const auto& row : source.rows)
        if (row[column].kind == DatasetValue::Kind::number) values.push_back(row[column].number);
    std::sort(values.begin(), values.end());
    return values;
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
