#include "seed/file_import_records.h"

#include "core/clock.h"

namespace halvex {

namespace {

std::string source_name_of(const std::string& file_name) {
    std::size_t dot = file_name.rfind('.');
    std::string stripped = dot == std::string::npos ? file_name : file_name.substr(0, dot);
    return stripped.empty() ? file_name : stripped;
}

nlohmann::json config_entry(const std::string& integration_id, const std::string& source_name, std::int64_t now_ms) {
    return {
        {"id", integration_id}, {"name", source_name}, {"type", "csv"}, {"grantType", "client_credentials"},
        {"tokenUrl", ""}, {"clientId", ""}, {"clientSecret", ""}, {"apiKey", ""}, {"username", ""}, {"password", ""},
        {"scope", ""}, {"endpoints", nlohmann::json::array()}, {"enabled", true}, {"ai_feed_enabled", true},
        {"push_to_knowledge", false}, {"lastSyncAt", iso8601(now_ms)}, {"lastSyncStatus", "success"},
    };
}

}  // namespace

FileImportRecords csv_import_records(const std::string& file_name, const Table& table, const std::string& integration_id,
                                     const std::string& organisation_id, std::int64_t now_ms) {
    std::string source_name = source_name_of(file_name);
    std::string endpoint_id = "csv_" + file_name;
    FileImportRecords records{config_entry(integration_id, source_name, now_ms), {}};
    auto document = [&](const std::string& raw_data, const std::string& record_key, const std::string& label) {
        return nlohmann::json{{"integration_id", integration_id}, {"endpoint_id", endpoint_id}, {"source_type", "csv"},
                              {"data_type", source_name}, {"organisation_id", organisation_id}, {"raw_data", raw_data},
                              {"record_key", record_key}, {"label", label}, {"synced_at", iso8601(now_ms)}};
    };
    std::size_t total = table.rows.size();
    std::size_t stored = std::min(total, stored_rows_per_file);
    for (std::size_t index = 0; index < stored; ++index) {
        // Keys keep the column order of the file, as the client's JSON text of the row does.
        nlohmann::ordered_json row;
        for (std::size_t column = 0; column < table.headers.size(); ++column)
            row[table.headers[column]] = column < table.rows[index].size() ? table.rows[index][column] : "";
        row["_rowIndex"] = index;
        row["_totalRows"] = total;
        records.documents.push_back(document(row.dump(), endpoint_id + "_row_" + std::to_string(index) + "_" + std::to_string(now_ms),
                                             source_name + " - Row " + std::to_string(index + 1)));
    }
    if (total > stored) {
        nlohmann::ordered_json summary;
        summary["headers"] = table.headers;
        summary["totalRows"] = total;
        summary["storedRows"] = stored;
        summary["truncated"] = true;
        summary["note"] = "Truncated. Showing " + std::to_string(stored) + " of " + std::to_string(total) + " rows.";
        records.documents.push_back(document(summary.dump(), endpoint_id + "_summary_" + std::to_string(now_ms),
                                             source_name + " - Summary (" + std::to_string(total) + " total rows)"));
    }
    return records;
}

}  // namespace halvex
