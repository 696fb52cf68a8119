#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "datasets/kept_columns.h"
#include "datasets/kept_datasets.h"

namespace halvex {

// One data source of an organisation as the Data page lists it, with its true row count.
struct DatasetListing {
    std::string id;  // the integration id
    std::string name;
    std::string type;
    std::size_t rows = 0;  // kept rows; else the records, or the total the summary record gives
    std::vector<KeptColumn> columns;
    std::string imported_at;  // ISO time
    bool kept = false;
};

// A source's first rows with its columns.
struct DatasetPreview {
    std::vector<KeptColumn> columns;
    nlohmann::json rows = nlohmann::json::array();  // lists of cells
    std::size_t total_rows = 0;
};

// Every source of the organisation once: the kept datasets, then the sources made only of stored
// records (integrations', files imported without their rows kept), named after `configs` entries.
std::vector<DatasetListing> list_datasets(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id);

std::optional<DatasetListing> find_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                          const std::string& dataset_id);

std::optional<DatasetPreview> preview_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                              const std::string& dataset_id, std::size_t limit);

nlohmann::json dataset_json(const DatasetListing& listing);

}  // namespace halvex
