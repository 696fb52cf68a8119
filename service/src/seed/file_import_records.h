#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "seed/demo_orders.h"

namespace halvex {

// Rows of an imported file kept as documents; larger files keep a summary document instead.
constexpr std::size_t stored_rows_per_file = 300;

// An imported CSV file as the client's file import stores it: the integrations_config entry of type
// "csv" and one integration_data document per row (at most 300, then one summary document).
struct FileImportRecords {
    nlohmann::json config_entry;
    std::vector<nlohmann::json> documents;
};

FileImportRecords csv_import_records(const std::string& file_name, const Table& table, const std::string& integration_id,
                                     const std::string& organisation_id, std::int64_t now_ms);

}  // namespace halvex
