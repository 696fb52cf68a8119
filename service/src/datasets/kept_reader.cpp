#include "datasets/kept_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "datasets/kept_datasets.h"
#include "datasets/record_layout.h"

namespace halvex {

namespace {

constexpr std::size_t ids_per_statement = 500;

[[noreturn]] void fail(sqlite3* db, const std::string& what) { throw std::runtime_error(what + ": " + sqlite3_errmsg(db)); }

// Finalises a prepared statement when it goes out of scope.
class Query {
public:
    Query(sqlite3* db, const std::string& sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK) fail(db, "kept table read failed");
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    bool step() {
        int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW) return true;
        if (status != SQLITE_DONE) fail(m_db, "kept table read failed");
        return false;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

std::string column_text(sqlite3_stmt* statement, int at) {
    const unsigned char* text = sqlite3_column_text(statement, at);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, at))) : std::string();
}

// A cell read back from its typed value vN (REAL number, INTEGER date in milliseconds, TEXT) and oN.
DatasetValue stored_value(sqlite3_stmt* statement, int at) {
    DatasetValue value;
    switch (sqlite3_column_type(statement, at)) {
        case SQLITE_NULL: return value;
        case SQLITE_FLOAT: value.kind = DatasetValue::Kind::number, value.number = sqlite3_column_double(statement, at); break;
        case SQLITE_INTEGER: value.kind = DatasetValue::Kind::date, value.date_ms = sqlite3_column_int64(statement, at); break;
        default: value.kind = DatasetValue::Kind::text;
    }
    value.text = column_text(statement, at + 1);
    return value;
}

std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The lowest and highest value of a number or date column, and the first rows holding them.
struct Extremes {
    bool any = false;
    double low = 0, high = 0;
    std::size_t low_row = 0, high_row = 0;

    void add(double value, std::size_t row) {
        if (!any || value < low) low = value, low_row = row;
        if (!any || value > high) high = value, high_row = row;
        any = true;
    }
};

// Adds to `ids` the first row holding each value of each text column of one part of a table (up to
// kept_values_read_per_column values a column) and the rows holding the lowest and highest value of
// each of its number and date columns, read in one pass over the part.
void add_telling_rows(sqlite3* db, const KeptDataset& dataset, std::size_t part, std::set<std::size_t>& ids) {
    std::vector<std::size_t> text_columns, ordered_columns;
    for (std::size_t column = RecordLayout::first_column(part); column < RecordLayout::end_column(part, dataset.columns.size()); ++column)
        (analyst_kind(dataset.columns[column].kind) == DatasetValue::Kind::text ? text_columns : ordered_columns).push_back(column);
    std::string sql = "SELECT row_id";
    for (std::size_t column : text_columns) sql += ", " + RecordLayout::lowered(column);
    for (std::size_t column : ordered_columns) sql += ", " + RecordLayout::typed(column);
    Query scan(db, sql + " FROM " + RecordLayout::part_name(dataset.table, part) + " ORDER BY row_id");
    std::vector<std::unordered_set<std::string>> seen(text_columns.size());
    std::vector<Extremes> extremes(ordered_columns.size());
    std::vector<int> ordered_types;
    for (std::size_t column : ordered_columns)
        ordered_types.push_back(analyst_kind(dataset.columns[column].kind) == DatasetValue::Kind::date ? SQLITE_INTEGER : SQLITE_FLOAT);
    const int first_ordered = 1 + static_cast<int>(text_columns.size());
    while (scan.step()) {
        auto row = static_cast<std::size_t>(sqlite3_column_int64(scan.get(), 0));
        for (std::size_t i = 0; i < text_columns.size(); ++i) {
            int at = 1 + static_cast<int>(i);
            if (seen[i].size() >= kept_values_read_per_column || sqlite3_column_type(scan.get(), at) == SQLITE_NULL) continue;
            if (seen[i].insert(column_text(scan.get(), at)).second) ids.insert(row);
        }
        for (std::size_t i = 0; i < ordered_columns.size(); ++i) {
            int at = first_ordered + static_cast<int>(i);
            // A number column's numbers (REAL) and a date column's dates (INTEGER milliseconds).
            if (sqlite3_column_type(scan.get(), at) == ordered_types[i]) extremes[i].add(sqlite3_column_double(scan.get(), at), row);
        }
    }
    for (const Extremes& column : extremes)
        if (column.any) ids.insert(column.low_row), ids.insert(column.high_row);
}

// The row ids the analyst reads a large table with: its first rows and, part by part (so that a wide
// table's scan stays within SQLite's column limit), the rows that tell its values, ranges and latest
// dates, so that what the analyst reads from its rows is what the whole table holds.
std::vector<std::size_t> reading_row_ids(sqlite3* db, const KeptDataset& dataset) {
    std::set<std::size_t> ids;
    for (std::size_t row = 0; row < std::min(dataset.rows, kept_first_rows_read); ++row) ids.insert(row);
    for (std::size_t part = 0; part < RecordLayout::parts(dataset.columns.size()); ++part) add_telling_rows(db, dataset, part, ids);
    return {ids.begin(), ids.end()};
}

}  // namespace

KeptReader::Lease::~Lease() {
    if (m_handle) m_reader->give_back(m_handle);
}

KeptReader::~KeptReader() {
    for (sqlite3* handle : m_idle) sqlite3_close_v2(handle);
}

KeptReader::Lease KeptReader::borrow() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            sqlite3* handle = m_idle.back();
            m_idle.pop_back();
            return Lease(*this, handle);
        }
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(m_file.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close_v2(handle);
        throw std::runtime_error("cannot read the kept datasets: " + message);
    }
    sqlite3_busy_timeout(handle, 10000);
    // Pages are read from the file's mapping rather than copied into each connection's cache.
    sqlite3_exec(handle, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    return Lease(*this, handle);
}

void KeptReader::give_back(sqlite3* handle) {
    // Ends the read transaction the borrower held, also when it stopped on an error.
    if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < idle_connections) m_idle.push_back(handle);
    else sqlite3_close_v2(handle);
}

std::shared_ptr<const KeptRows> KeptReader::reading_rows(const KeptDataset& dataset) {
    if (!kept_table_name(dataset.table)) throw std::runtime_error("a kept dataset names an unexpected table");
    {
        std::lock_guard lock(m_mutex);
        auto cached = std::find_if(m_cache.begin(), m_cache.end(),
                                   [&dataset](const Cached& entry) { return entry.table == dataset.table && entry.rows == dataset.rows; });
        if (cached != m_cache.end()) {
            m_cache.splice(m_cache.begin(), m_cache, cached);
            return cached->reading;
        }
    }
    Lease lease = borrow();
    // One snapshot for the scan and the rows it picks.
    sqlite3_exec(lease.get(), "BEGIN", nullptr, nullptr, nullptr);
    auto reading = std::make_shared<const KeptRows>(dataset.rows <= kept_rows_read_whole
                                                        ? read_all_rows(lease.get(), dataset.table, dataset.columns.size())
                                                        : read_rows_with_ids(lease.get(), dataset.table, dataset.columns.size(),
                                                                             reading_row_ids(lease.get(), dataset)));
    std::lock_guard lock(m_mutex);
    m_cache.push_front({dataset.table, dataset.rows, reading});
    if (m_cache.size() > cached_tables) m_cache.pop_back();
    return reading;
}

bool kept_table_name(const std::string& table) {
    const std::string prefix = "kept_rows_";
    if (table.size() <= prefix.size() || table.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(table.begin() + static_cast<std::ptrdiff_t>(prefix.size()), table.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

namespace {

// Reads the rows `condition` selects, part by part (so that a wide table's result stays within SQLite's
// column limit), into `found` by row id; `bind` binds the condition's parameters.
template <class Bind>
void read_parts(sqlite3* db, const std::string& table, std::size_t columns, const std::string& condition, Bind&& bind,
                std::map<std::size_t, std::vector<DatasetValue>>& found) {
    for (std::size_t part = 0; part < RecordLayout::parts(columns); ++part) {
        std::size_t first = RecordLayout::first_column(part), end = RecordLayout::end_column(part, columns);
        std::string sql = "SELECT row_id";
        for (std::size_t column = first; column < end; ++column) sql += ", " + RecordLayout::typed(column) + ", " + RecordLayout::original(column);
        Query rows(db, sql + " FROM " + RecordLayout::part_name(table, part) + condition);
        bind(rows.get());
        while (rows.step()) {
            std::vector<DatasetValue>& row = found[static_cast<std::size_t>(sqlite3_column_int64(rows.get(), 0))];
            row.reserve(columns);
            for (std::size_t column = first; column < end; ++column) row.push_back(stored_value(rows.get(), 1 + 2 * static_cast<int>(column - first)));
        }
    }
}

KeptRows complete_rows(std::map<std::size_t, std::vector<DatasetValue>>& found, std::size_t columns) {
    KeptRows rows;
    rows.reserve(found.size());
    for (auto& [id, row] : found)
        if (row.size() == columns) rows.push_back(std::move(row));
    return rows;
}

}  // namespace

KeptRows read_rows_with_ids(sqlite3* db, const std::string& table, std::size_t columns, const std::vector<std::size_t>& row_ids) {
    if (!kept_table_name(table)) throw std::runtime_error("a kept dataset names an unexpected table");
    std::map<std::size_t, std::vector<DatasetValue>> found;
    for (std::size_t start = 0; start < row_ids.size(); start += ids_per_statement) {
        std::size_t count = std::min(ids_per_statement, row_ids.size() - start);
        read_parts(db, table, columns, " WHERE row_id IN (" + placeholders(count) + ")", [&](sqlite3_stmt* statement) {
            for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int64(statement, static_cast<int>(i) + 1, static_cast<sqlite3_int64>(row_ids[start + i]));
        }, found);
    }
    KeptRows rows;
    rows.reserve(row_ids.size());
    for (std::size_t id : row_ids) {
        auto row = found.find(id);
        if (row != found.end() && row->second.size() == columns) rows.push_back(row->second);
    }
    return rows;
}

KeptRows read_all_rows(sqlite3* db, const std::string& table, std::size_t columns) {
    if (!kept_table_name(table)) throw std::runtime_error("a kept dataset names an unexpected table");
    std::map<std::size_t, std::vector<DatasetValue>> found;
    read_parts(db, table, columns, "", [](sqlite3_stmt*) {}, found);
    return complete_rows(found, columns);
}

}  // namespace halvex
