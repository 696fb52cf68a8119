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

// What an imported file's records are made of: its first rows (at most 300 are written) and how many
// rows the whole file has.
struct FileImportSource {
    std::string file_name;  // its extension, if any, is left out of the source's name
    std::string type;       // "csv" or "excel"
    const Table& first_rows;
    std::size_t total_rows = 0;
    bool ai_feed_enabled = true;
    bool push_to_knowledge = false;
};

// The configuration entry of an imported file as the client's file import writes it.
nlohmann::json file_config_entry(const std::string& integration_id, const FileImportSource& file, std::int64_t now_ms);

FileImportRecords file_import_records(const FileImportSource& file, const std::string& integration_id, const std::string& organisation_id,
                                      std::int64_t now_ms);

// A whole CSV file in `table`, with the entry's defaults (AI feed on, not pushed to knowledge).
FileImportRecords csv_import_records(const std::string& file_name, const Table& table, const std::string& integration_id,
                                     const std::string& organisation_id, std::int64_t now_ms);

// The file's name without its extension: what the source is called.
std::string source_name_of(const std::string& file_name);

}  // namespace halvex
