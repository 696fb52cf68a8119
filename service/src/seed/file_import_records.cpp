/*
 * Turns the rows of an imported file into JSON records and returns them; storing them is left to
 * the caller. csv_import_records describes a whole table as a source and passes it to
 * file_import_records, which builds the configuration entry and then the documents. The
 * integration id ties both together: it is the entry's "id" and each document's "integration_id".
 */
#include "seed/file_import_records.h"

#include <algorithm>

#include "core/clock.h"

namespace halvex {

// Compares the end of the name without regard to case and removes one extension at most:
// "Orders.CSV" gives "Orders" and "a.csv.xlsx" gives "a.csv". A name that is nothing but an
// extension, such as ".csv", stays whole.
std::string source_name_of(const std::string& file_name) {
    static const std::vector<std::string> extensions = {".csv", ".xlsx", ".xls"};
    for (const std::string& extension : extensions) {
        if (file_name.size() <= extension.size()) continue;
        std::string tail = file_name.substr(file_name.size() - extension.size());
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == extension) return file_name.substr(0, file_name.size() - extension.size());
    }
    return file_name;
}

nlohmann::json file_config_entry(const std::string& integration_id, const FileImportSource& file, std::int64_t now_ms) {
    return {
        {"id", integration_id}, {"name", source_name_of(file.file_name)}, {"type", file.type}, {"grantType", "client_credentials"},
        {"tokenUrl", ""}, {"clientId", ""}, {"clientSecret", ""}, {"apiKey", ""}, {"username", ""}, {"password", ""},
        {"scope", ""}, {"endpoints", nlohmann::json::array()}, {"enabled", true}, {"ai_feed_enabled", file.ai_feed_enabled},
        {"push_to_knowledge", file.push_to_knowledge}, {"lastSyncAt", iso8601(now_ms)}, {"lastSyncStatus", "success"},
    };
}

FileImportRecords csv_import_records(const std::string& file_name, const Table& table, const std::string& integration_id,
                                     const std::string& organisation_id, std::int64_t now_ms) {
    // The source only refers to the table, so the table must outlive it; here it lasts for the
    // whole call.
    return file_import_records({file_name, "csv", table, table.rows.size()}, integration_id, organisation_id, now_ms);
}

FileImportRecords file_import_records(const FileImportSource& file, const std::string& integration_id, const std::string& organisation_id,
                                      std::int64_t now_ms) {
    const Table& table = file.first_rows;
    std::string source_name = source_name_of(file.file_name);
    // The file name keeps its extension here, so "sales_orders.csv" of type "csv" gives
    // "csv_sales_orders.csv".
    std::string endpoint_id = file.type + "_" + file.file_name;
    FileImportRecords records{file_config_entry(integration_id, file, now_ms), {}};
    auto document = [&](const std::string& raw_data, const std::string& record_key, const std::string& label) {
        return nlohmann::json{{"integration_id", integration_id}, {"endpoint_id", endpoint_id}, {"source_type", file.type},
                              {"data_type", source_name}, {"organisation_id", organisation_id}, {"raw_data", raw_data},
                              {"record_key", record_key}, {"label", label}, {"synced_at", iso8601(now_ms)}};
    };
    // The larger count wins, so a total_rows left at 0 or set too low cannot fall below the rows
    // at hand.
    std::size_t total = std::max(file.total_rows, table.rows.size());
    std::size_t stored = std::min(table.rows.size(), stored_rows_per_file);
    for (std::size_t index = 0; index < stored; ++index) {
        // Keys keep the column order of the file, as the client's JSON text of the row does.
        nlohmann::ordered_json row;
        // A row shorter than the headers gets empty text for its missing cells, and cells beyond
        // the headers are left out. Of two columns with the same name, the later one's value
        // remains.
        for (std::size_t column = 0; column < table.headers.size(); ++column)
            row[table.headers[column]] = column < table.rows[index].size() ? table.rows[index][column] : "";
        row["_rowIndex"] = index;
        row["_totalRows"] = total;
        // The key counts rows from 0 and the label from 1: the first row has "_row_0_" in its key
        // and "Row 1" in its label. The import time at the end tells imports of the same file at
        // different times apart.
        records.documents.push_back(document(row.dump(), endpoint_id + "_row_" + std::to_string(index) + "_" + std::to_string(now_ms),
                                             source_name + " - Row " + std::to_string(index + 1)));
    }
    // Also true for a short table whose file has more rows: 50 rows given out of 80 make 50 row
    // documents and a summary.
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
