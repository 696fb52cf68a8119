/*
 * Turns rows of the kept_datasets table into KeptDataset values and reads the record tables they
 * name back as typed cells. The KeptDatasets methods each open a connection of their own, while
 * the free functions work on the caller's, so that they see and join its transaction. Lookups and
 * row counts are limited to one organisation; first_rows takes a dataset already looked up and
 * reads its table by name. RecordLayout supplies the column expressions, the joined parts and
 * their names, so reading and dropping must use the same column count as the table.
 */
#include "datasets/kept_datasets.h"

#include <cstdlib>
#include <stdexcept>

#include "core/json_depth.h"
#include "datasets/record_layout.h"

namespace halvex {

namespace {

// A cell read back as typeof(vN), vN, oN: numbers are stored as REAL, dates as INTEGER milliseconds.
DatasetValue stored_value(const Statement& row, int at) {
    // The storage type alone tells a date from a number, since both come back as digits. A null
    // cell returns early as a default value, without its original text.
    std::string type = row.text(at);
    if (type == "null") return {};
    DatasetValue value;
    value.text = row.text(at + 2);
    if (type == "real") value.kind = DatasetValue::Kind::number, value.number = std::strtod(row.text(at + 1).c_str(), nullptr);
    else if (type == "integer") value.kind = DatasetValue::Kind::date, value.date_ms = row.integer(at + 1);
    else value.kind = DatasetValue::Kind::text;
    return value;
}

std::vector<std::size_t> every_column(std::size_t columns) {
    std::vector<std::size_t> all(columns);
    for (std::size_t column = 0; column < columns; ++column) all[column] = column;
    return all;
}

// The file of the database's main schema.
std::filesystem::path database_file(Database& database) {
    Connection connection = database.connect();
    Statement schemas = connection.prepare("PRAGMA database_list");
    while (schemas.step())
        if (schemas.text(1) == "main") return schemas.text(2);
    throw std::runtime_error("the service's database has no main schema");
}

}  // namespace

// The reader is shared because each attached KeptTable holds it as well and may outlive this
// object. The database is held by reference and has to outlive it.
KeptDatasets::KeptDatasets(Database& database) : m_database(database), m_reader(std::make_shared<KeptReader>(database_file(database))) {}

KeptDataset kept_dataset_of(const Statement& row) {
    // Positions follow kept_dataset_columns, so a change to that list has to be made here too.
    // Position 4, the columns JSON, is left empty here and filled below.
    KeptDataset dataset{row.text(0), row.text(1), row.text(2), row.text(3), {}, static_cast<std::size_t>(row.integer(5)), row.text(6), row.integer(7)};
    nlohmann::json stored = parse_outside_json(row.text(4));
    // Stored JSON that is no object or has no "columns" leaves the dataset with an empty column
    // list rather than failing the read.
    if (stored.is_object() && stored.contains("columns")) dataset.columns = kept_columns_of(stored["columns"]);
    return dataset;
}

std::vector<KeptDataset> KeptDatasets::list(const std::string& organisation_id) const {
    Connection connection = m_database.connect();
    // Newest import first; dataset_id settles ties, so that the order is the same on each call.
    Statement rows = connection.prepare(std::string("SELECT ") + kept_dataset_columns +
                                        " FROM kept_datasets WHERE organisation_id = ? ORDER BY imported_at DESC, dataset_id");
    rows.add(organisation_id);
    std::vector<KeptDataset> datasets;
    while (rows.step()) datasets.push_back(kept_dataset_of(rows));
    return datasets;
}

std::optional<KeptDataset> KeptDatasets::find(const std::string& organisation_id, const std::string& dataset_id) const {
    Connection connection = m_database.connect();
    return find_kept(connection, organisation_id, dataset_id);
}

std::optional<KeptDataset> find_kept(Connection& connection, const std::string& organisation_id, const std::string& dataset_id) {
    Statement row = connection.prepare(std::string("SELECT ") + kept_dataset_columns +
                                       " FROM kept_datasets WHERE organisation_id = ? AND dataset_id = ?");
    row.add(organisation_id).add(dataset_id);
    // A dataset id that belongs to another organisation is answered like one that does not exist.
    if (!row.step()) return std::nullopt;
    return kept_dataset_of(row);
}

std::size_t KeptDatasets::rows_held(const std::string& organisation_id) const {
    Connection connection = m_database.connect();
    // SUM over no rows is NULL, which COALESCE turns into 0 so that the addition still works. Kept
    // files of 1,200 and 300 rows and an import declaring 500 give 2,000.
    Statement total = connection.prepare(
        "SELECT (SELECT COALESCE(SUM(row_count), 0) FROM kept_datasets WHERE organisation_id = ?1) + "
        "(SELECT COALESCE(SUM(total_rows), 0) FROM dataset_imports WHERE organisation_id = ?1)");
    // Both subqueries use ?1, so one binding serves them. A SELECT without FROM yields exactly one
    // row, so there is no empty result to handle.
    total.bind(1, organisation_id);
    total.step();
    return static_cast<std::size_t>(total.integer(0));
}

std::vector<std::vector<DatasetValue>> KeptDatasets::first_rows(const KeptDataset& dataset, std::size_t limit) const {
    Connection connection = m_database.connect();
    return read_record_rows(connection, dataset.table, dataset.columns.size(), limit);
}

std::vector<std::vector<DatasetValue>> read_record_rows(Connection& connection, const std::string& table, std::size_t columns,
                                                        std::size_t limit) {
    std::string sql = "SELECT row_id";
    for (std::size_t column = 0; column < columns; ++column) {
        std::string typed = RecordLayout::typed(column);
        // Three result columns per dataset column, in the order stored_value reads them.
        sql += ", typeof(" + typed + "), " + typed + ", " + RecordLayout::original(column);
    }
    sql += " FROM " + RecordLayout::from(table, every_column(columns)) + " ORDER BY row_id LIMIT ?";
    Statement rows = connection.prepare(sql);
    // Bound after the columns are written into the SQL, as the statement's only parameter.
    rows.add(static_cast<std::int64_t>(limit));
    std::vector<std::vector<DatasetValue>> read;
    while (rows.step()) {
        std::vector<DatasetValue> row;
        row.reserve(columns);
        // Position 0 is row_id, so column 2 starts at 1 + 3 * 2 = 7: its type at 7, its typed
        // value at 8 and its original text at 9.
        for (std::size_t column = 0; column < columns; ++column)
            row.push_back(stored_value(rows, 1 + 3 * static_cast<int>(column)));
        read.push_back(std::move(row));
    }
    return read;
}

void drop_record_table(Connection& connection, const std::string& table, std::size_t columns) {
    // The part count comes from `columns`; a number smaller than the table was created with could
    // leave parts behind. IF EXISTS lets a table with only some of its parts be dropped.
    for (std::size_t part = 0; part < RecordLayout::parts(columns); ++part)
        connection.execute("DROP TABLE IF EXISTS " + RecordLayout::part_name(table, part));
}

}  // namespace halvex
