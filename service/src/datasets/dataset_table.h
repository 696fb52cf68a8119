#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "datasets/kept_reader.h"
#include "datasets/organisation_records.h"

namespace halvex {

// A value going into or coming out of SQL.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

double sql_number(const SqlValue& value);        // 0 for NULL and text
std::string sql_text(const SqlValue& value);     // empty for NULL
bool sql_null(const SqlValue& value);

// The SQL table questions on one data source run on. A source whose every row is kept in the
// service's database is read there in place, through a read-only connection that holds one snapshot
// for the table's life; any other source is copied into a private in-memory table "records".
// Both have the record layout: column N of the source is three SQL columns named by position only
// (never by the source's own header): vN the typed value (REAL number, INTEGER date in UTC
// milliseconds, TEXT, or NULL when missing), tN the lower-case text (for matching), oN the text as
// stored. "row_id" is the row's index in the source.
// SQLite allows 2,000 columns per table, so a wide source is split: its first `columns_per_part`
// columns go into the first part, the next ones into "<table>_1", and so on, each with its row_id. A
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
    // The source's rows with these row ids, in that order.
    std::vector<std::vector<DatasetValue>> records(const std::vector<std::size_t>& row_ids) const;

    static std::string typed(std::size_t column) { return "v" + std::to_string(column); }
    static std::string lowered(std::size_t column) { return "t" + std::to_string(column); }
    static std::string original(std::size_t column) { return "o" + std::to_string(column); }
    // Whether a scan reads the rows of a date column from `start_ms` to `end_ms` faster than the column's
    // index: a kept table's dates are indexed, and a range over more than a tenth of its dates is
    // scanned (SQLite's planner, without range statistics, would take the index for any range).
    bool scan_faster(std::size_t date_column, std::int64_t start_ms, std::int64_t end_ms) const;
    // The table's first part, joined with the other parts that hold any of `columns`.
    std::string from(const std::vector<std::size_t>& columns) const;

private:
    void copy_rows(const DatasetSource& source);
    void execute(const std::string& sql);

    const DatasetSource& m_source;
    std::optional<KeptReader::Lease> m_kept;  // the read-only connection of a kept table
    std::string m_table = "records";
    sqlite3* m_db = nullptr;
};

}  // namespace halvex
