/*
 * Builds the SQL text for tables in the record layout: part names, CREATE and INSERT statements,
 * and the FROM clause that reads the parts back. Creating, filling and reading a table share the
 * same part and column arithmetic, so they agree as long as they are given the same column count.
 */
#include "datasets/record_layout.h"

#include <algorithm>
#include <set>

namespace halvex {

// Rounds up, so 600 columns make one part and 601 make two. Zero columns still make one part,
// holding just row_id.
std::size_t RecordLayout::parts(std::size_t columns) { return std::max<std::size_t>(1, (columns + columns_per_part - 1) / columns_per_part); }

std::size_t RecordLayout::end_column(std::size_t part, std::size_t columns) { return std::min(columns, (part + 1) * columns_per_part); }

std::string RecordLayout::part_name(const std::string& base, std::size_t part) { return part == 0 ? base : base + "_" + std::to_string(part); }

std::string RecordLayout::create_sql(const std::string& table, std::size_t part, std::size_t columns) {
    std::string sql = "CREATE TABLE " + part_name(table, part) + " (row_id INTEGER PRIMARY KEY";
    for (std::size_t column = first_column(part); column < end_column(part, columns); ++column)
        sql += ", " + typed(column) + ", " + lowered(column) + " TEXT, " + original(column) + " TEXT";
    return sql + ")";
}

std::string RecordLayout::insert_sql(const std::string& table, std::size_t part, std::size_t columns) {
    std::string sql = "INSERT INTO " + part_name(table, part) + " VALUES (?";
    for (std::size_t column = first_column(part); column < end_column(part, columns); ++column) sql += ", ?, ?, ?";
    return sql + ")";
}

std::string RecordLayout::from(const std::string& base, const std::vector<std::size_t>& used) {
    std::set<std::size_t> joined;
    // The base table already holds columns 0 to 599; used columns 3, 650 and 700 join part 1 once.
    for (std::size_t column : used)
        if (column >= columns_per_part) joined.insert(column / columns_per_part);
    std::string text = base;
    for (std::size_t part : joined) text += " JOIN " + part_name(base, part) + " USING (row_id)";
    return text;
}

}  // namespace halvex
