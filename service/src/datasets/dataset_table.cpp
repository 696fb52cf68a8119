/*
 * Gives queries about a data source one SQLite layout to run on, whichever way its rows are held.
 * For a kept source the constructor borrows a connection and points at the table already in the
 * database; otherwise it copies the source's rows into an in-memory database of its own. select
 * and records then serve both cases, and m_kept tells them apart where they differ, also in
 * deciding who closes the connection. A failed prepare or step is thrown as a runtime_error.
 */
#include "datasets/dataset_table.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "datasets/record_layout.h"
#include "datasets/sql_value.h"

namespace halvex {

static_assert(DatasetTable::columns_per_part == RecordLayout::columns_per_part, "a question's copy and a kept table share one layout");

namespace {

// Finalises a prepared statement when it goes out of scope.
class Prepared {
public:
    // If this throws, the destructor does not run, but SQLite leaves the statement null after a
    // failed prepare, so nothing is left to finalise.
    Prepared(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("dataset query failed: ") + sqlite3_errmsg(db));
    }
    ~Prepared() { sqlite3_finalize(m_statement); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

    void bind(int index, const SqlValue& value) {
        if (std::holds_alternative<std::int64_t>(value)) sqlite3_bind_int64(m_statement, index, std::get<std::int64_t>(value));
        else if (std::holds_alternative<double>(value)) sqlite3_bind_double(m_statement, index, std::get<double>(value));
        else if (std::holds_alternative<std::string>(value)) {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_null(m_statement, index);
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Copies the value out, since SQLite's own text pointer does not outlive the next step. Null and
// blob both come back as null.
SqlValue column_value(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        default: return nullptr;
    }
}

}  // namespace

// Text and null count as 0, so a caller that must tell a missing number from zero has to ask
// sql_null first.
double sql_number(const SqlValue& value) {
    if (std::holds_alternative<double>(value)) return std::get<double>(value);
    if (std::holds_alternative<std::int64_t>(value)) return static_cast<double>(std::get<std::int64_t>(value));
    return 0;
}

// Doubles get six decimals from std::to_string, so 2.5 becomes 2.500000; null becomes an empty
// text.
std::string sql_text(const SqlValue& value) {
    if (std::holds_alternative<std::string>(value)) return std::get<std::string>(value);
    if (std::holds_alternative<std::int64_t>(value)) return std::to_string(std::get<std::int64_t>(value));
    if (std::holds_alternative<double>(value)) return std::to_string(std::get<double>(value));
    return "";
}

bool sql_null(const SqlValue& value) { return std::holds_alternative<std::nullptr_t>(value); }

DatasetTable::DatasetTable(const DatasetSource& source) : m_source(source) {
    if (source.kept) {
        // The name goes into the SQL text itself, where it cannot be a bound parameter, so its
        // form is checked before any statement is built.
        if (!kept_table_name(source.kept->table)) throw std::runtime_error("a kept dataset names an unexpected table");
        m_kept.emplace(source.kept->reader->borrow());
        m_db = m_kept->get();
        m_table = source.kept->table;
        // One snapshot for every statement of the question, even if the file is replaced meanwhile.
        execute("BEGIN");
        return;
    }
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that handle still has to
        // be closed.
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open an in-memory database");
    }
    try {
        copy_rows(source);
    } catch (...) {
        // The destructor does not run for a constructor that throws. By now copy_rows has
        // finalised its statements, which a plain close requires.
        sqlite3_close(m_db);
        throw;
    }
}

void DatasetTable::copy_rows(const DatasetSource& source) {
    std::size_t columns = source.columns.size();
    std::size_t parts = RecordLayout::parts(columns);
    std::vector<std::unique_ptr<Prepared>> inserts;
    for (std::size_t part = 0; part < parts; ++part) {
        execute(RecordLayout::create_sql(m_table, part, columns));
        inserts.push_back(std::make_unique<Prepared>(m_db, RecordLayout::insert_sql(m_table, part, columns)));
    }
    // One transaction for all rows; otherwise each insert would commit by itself.
    execute("BEGIN");
    for (std::size_t row = 0; row < source.rows.size(); ++row) {
        const auto& values = source.rows[row];
        for (std::size_t part = 0; part < parts; ++part) {
            Prepared& statement = *inserts[part];
            sqlite3_reset(statement.get());
            // The row's position serves as its id in each part, which is how records later finds
            // it again in m_source.
            statement.bind(1, static_cast<std::int64_t>(row));
            int at = 2;
            for (std::size_t column = RecordLayout::first_column(part); column < RecordLayout::end_column(part, columns); ++column)
                for (const SqlValue& value : record_cell_values(values[column])) statement.bind(at++, value);
            if (sqlite3_step(statement.get()) != SQLITE_DONE) throw std::runtime_error(std::string("dataset load failed: ") + sqlite3_errmsg(m_db));
        }
    }
    execute("COMMIT");
}

std::string DatasetTable::from(const std::vector<std::size_t>& columns) const { return RecordLayout::from(m_table, columns); }

DatasetTable::~DatasetTable() {
    if (!m_kept) sqlite3_close(m_db);  // a kept table's connection ends its snapshot when it is given back
}

// Judges by the share of the column's date span that the range covers, taking more than a tenth as
// a case for scanning. With dates from 0 to 1,000, a range of 100 to 250 covers 150 and gives
// true, while 100 to 150 covers only 50 and gives false. A copied table always gives false.
bool DatasetTable::scan_faster(std::size_t date_column, std::int64_t start_ms, std::int64_t end_ms) const {
    if (!m_kept) return false;
    // The first and last date, each one step down the index (text sorts above every number).
    std::string v = typed(date_column), part = from({date_column});
    auto first = select("SELECT " + v + " FROM " + part + " WHERE " + v + " IS NOT NULL ORDER BY " + v + " LIMIT 1", {});
    auto last = select("SELECT " + v + " FROM " + part + " WHERE " + v + " < ? ORDER BY " + v + " DESC LIMIT 1",
                       {std::numeric_limits<std::int64_t>::max()});
    // With only text in the column, the first query finds a value but the second none, as its
    // bound admits numbers alone.
    if (first.empty() || last.empty()) return true;
    double low = sql_number(first[0][0]), high = sql_number(last[0][0]);
    if (high <= low) return true;
    double covered = std::min<double>(static_cast<double>(end_ms), high) - std::max<double>(static_cast<double>(start_ms), low);
    return covered > (high - low) / 10;
}

std::vector<std::vector<DatasetValue>> DatasetTable::records(const std::vector<std::size_t>& row_ids) const {
    if (m_kept) return read_rows_with_ids(m_db, m_table, m_source.columns.size(), row_ids);
    std::vector<std::vector<DatasetValue>> rows;
    // Ids past the last row are skipped, so the result can be shorter than row_ids.
    for (std::size_t row : row_ids)
        if (row < m_source.rows.size()) rows.push_back(m_source.rows[row]);
    return rows;
}

void DatasetTable::execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("dataset table: " + message);
    }
}

std::vector<std::vector<SqlValue>> DatasetTable::select(const std::string& sql, const std::vector<SqlValue>& parameters) const {
    Prepared statement(m_db, sql);
    for (std::size_t i = 0; i < parameters.size(); ++i) statement.bind(static_cast<int>(i) + 1, parameters[i]);
    std::vector<std::vector<SqlValue>> rows;
    int columns = sqlite3_column_count(statement.get());
    for (int status = sqlite3_step(statement.get()); status != SQLITE_DONE; status = sqlite3_step(statement.get())) {
        if (status != SQLITE_ROW) throw std::runtime_error(std::string("dataset query failed: ") + sqlite3_errmsg(m_db));
        std::vector<SqlValue> row;
        for (int column = 0; column < columns; ++column) row.push_back(column_value(statement.get(), column));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace halvex
