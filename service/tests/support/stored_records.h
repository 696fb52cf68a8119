#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/clock.h"
#include "support/service_client.h"

namespace halvex::test {

// Stores `rows` as the records of the file `source` of the organisation, the way a file import does
// (one integration_data document per row, in order).
inline void store_records(const ServiceClient& client, const TestUser& user, const std::string& organisation, const std::string& source,
                          const std::vector<nlohmann::ordered_json>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        nlohmann::ordered_json raw = rows[i];
        raw["_rowIndex"] = i;
        nlohmann::json data = {{"integration_id", "file_" + source}, {"endpoint_id", "csv_" + source + ".csv"}, {"source_type", "csv"},
                               {"data_type", source}, {"organisation_id", organisation}, {"raw_data", raw.dump()},
                               {"record_key", source + "_row_" + std::to_string(i)}, {"label", source + " - Row"},
                               {"synced_at", iso8601(now_ms())}};
        Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}},
                                 user.session());
        ASSERT_EQ(stored.status, 201) << stored.text.substr(0, 300);
    }
}

}  // namespace halvex::test
