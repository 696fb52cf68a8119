#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "datasets/dataset_value.h"
#include "datasets/kept_columns.h"
#include "datasets/kept_reader.h"
#include "storage/database.h"

namespace halvex {

// An imported file whose every row is kept in a table of the service's database.
struct KeptDataset {
    std::string organisation_id;
    std::string dataset_id;  // the integration id of the source
    std::string name;
    std::string type;
    std::vector<KeptColumn> columns;
    std::size_t rows = 0;
    std::string table;
    std::int64_t imported_at = 0;
};

// The kept datasets of every organisation, read from kept_datasets and their tables.
class KeptDatasets {
public:
    explicit KeptDatasets(Database& database);

    std::vector<KeptDataset> list(const std::string& organisation_id) const;
    std::optional<KeptDataset> find(const std::string& organisation_id, const std::string& dataset_id) const;
    // Rows the organisation keeps, and those its unfinished imports have declared (they will keep them).
    std::size_t rows_held(const std::string& organisation_id) const;
    // The first `limit` rows, in file order.
    std::vector<std::vector<DatasetValue>> first_rows(const KeptDataset& dataset, std::size_t limit) const;
    Database& database() const { return m_database; }
    // Where questions read the kept tables in place.
    const std::shared_ptr<KeptReader>& reader() const { return m_reader; }

private:
    Database& m_database;
    std::shared_ptr<KeptReader> m_reader;
};

// The kept dataset within the caller's transaction on `connection`.
std::optional<KeptDataset> find_kept(Connection& connection, const std::string& organisation_id, const std::string& dataset_id);

// Reads a kept_datasets row selected as organisation_id, dataset_id, name, type, columns_json,
// row_count, table_name, imported_at.
KeptDataset kept_dataset_of(const Statement& row);
constexpr const char* kept_dataset_columns = "organisation_id, dataset_id, name, type, columns_json, row_count, table_name, imported_at";

// The first rows of a table in the record layout, read back as values.
std::vector<std::vector<DatasetValue>> read_record_rows(Connection& connection, const std::string& table, std::size_t columns,
                                                        std::size_t limit);

// Drops every part of a table in the record layout.
void drop_record_table(Connection& connection, const std::string& table, std::size_t columns);

}  // namespace halvex
