#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datasets/dataset_value.h"

namespace halvex {

struct KeptDataset;

using KeptRows = std::vector<std::vector<DatasetValue>>;

// A kept file up to this many rows is read whole for the analyst's reading of questions (values,
// statistics); a larger one by its first rows and the first row of each value of its text columns.
// Figures always come from the whole table.
constexpr std::size_t kept_rows_read_whole = 20'000;
constexpr std::size_t kept_first_rows_read = 2'000;
// The most values of one text column the reading rows stand for: one more than the analyst matches as
// a category's values, so that a column with more still reads as having more.
constexpr std::size_t kept_values_read_per_column = 501;

// Read-only connections to the service's database for questions that run on kept tables in place, and
// the rows the analyst reads questions with, per kept table. A finished kept table never changes (a
// replacement is a new table), so those rows are read once and kept for the next questions.
class KeptReader {
public:
    // One read-only connection, given back to the pool when it goes out of scope.
    class Lease {
    public:
        Lease(KeptReader& reader, sqlite3* handle) : m_reader(&reader), m_handle(handle) {}
        ~Lease();
        Lease(Lease&& other) noexcept : m_reader(other.m_reader), m_handle(other.m_handle) { other.m_handle = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        sqlite3* get() const { return m_handle; }

    private:
        KeptReader* m_reader;
        sqlite3* m_handle;
    };

    explicit KeptReader(std::filesystem::path database_file) : m_file(std::move(database_file)) {}
    ~KeptReader();
    KeptReader(const KeptReader&) = delete;
    KeptReader& operator=(const KeptReader&) = delete;

    Lease borrow();
    // The rows the analyst reads questions on `dataset` with, in row order.
    std::shared_ptr<const KeptRows> reading_rows(const KeptDataset& dataset);

private:
    struct Cached {
        std::string table;
        std::size_t rows;
        std::shared_ptr<const KeptRows> reading;
    };
    static constexpr std::size_t cached_tables = 4;
    static constexpr std::size_t idle_connections = 4;

    void give_back(sqlite3* handle);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<sqlite3*> m_idle;
    std::list<Cached> m_cache;  // most recently used first
};

// A kept table, which questions on its source run on in place.
struct KeptTable {
    std::shared_ptr<KeptReader> reader;
    std::string table;
    std::size_t columns = 0;
    std::size_t rows = 0;  // the rows the table holds, which figures are computed over
};

// Whether `table` is a name the service gives kept tables ("kept_rows_" and letters, digits or "_"),
// so that it may be written into SQL text.
bool kept_table_name(const std::string& table);

// The rows of a table in the record layout with these row ids, in the order of `row_ids` (an id with no
// row is left out).
KeptRows read_rows_with_ids(sqlite3* db, const std::string& table, std::size_t columns, const std::vector<std::size_t>& row_ids);

// Every row of a table in the record layout, in row order.
KeptRows read_all_rows(sqlite3* db, const std::string& table, std::size_t columns);

}  // namespace halvex
