#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/result.h"
#include "datasets/kept_datasets.h"

namespace halvex {

// Deletes a source of the organisation in one transaction: its kept table, all its integration_data
// records and its entry in every member's integrations_config list, with a log entry naming the rows
// it held. Returns those rows; 404 for a source the organisation does not have.
Result<std::size_t> remove_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                   const std::string& dataset_id, const std::string& user_id);

}  // namespace halvex
