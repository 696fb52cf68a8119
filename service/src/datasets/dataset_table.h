#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "datasets/organisation_records.h"

namespace halvex {

// A value going into or coming out of SQL.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

double sql_number(const SqlValue& value);        // 0 for NULL and text
std::string sql_text(const SqlValue& value);     // empty for NULL
bool sql_null(const SqlValue& value);

// One data source copied into a private in-memory SQLite table "records", so that questions run as
// SQL. Column N of the source becomes three SQL columns named by position only (never by the
// source's own header): vN the typed value (REAL number, INTEGER date in UTC milliseconds, TEXT, or
// NULL when missing), tN the lower-case text (for matching), oN the text as stored. "row_id" is the
// row's index in the source.
// SQLite allows 2,000 columns per table, so a wide source is split: its first `columns_per_part`
// columns go into "records", the next ones into "records_1", and so on, each with its row_id. A
// statement reads `from(columns)`, which joins the parts holding the columns it uses.
class DatasetTable {
public:
    static constexpr std::size_t columns_per_part = 600;

    explicit DatasetTable(const DatasetSource& source);
    ~DatasetTable();
    DatasetTable(const DatasetTable&) = delete;
    DatasetTable& operator=(const DatasetTable&) = delete;

    // Runs one statement whose values are all bound parameters and returns its rows.
    std::vector<std::vector<SqlValue>> select(const std::string& sql, const std::vector<SqlValue>& parameters) const;

    static std::string typed(std::size_t column) { return "v" + std::to_string(column); }
    static std::string lowered(std::size_t column) { return "t" + std::to_string(column); }
    static std::string original(std::size_t column) { return "o" + std::to_string(column); }
    // "records", joined with the other parts that hold any of `columns`.
    static std::string from(const std::vector<std::size_t>& columns);

private:
    void execute(const std::string& sql);

    sqlite3* m_db = nullptr;
};

}  // namespace halvex
