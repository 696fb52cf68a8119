#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "integrations/integration_records.h"
#include "integrations/outbound_http.h"

namespace halvex {

struct EndpointTestResult {
    std::string endpoint;  // the endpoint's display name
    std::size_t rows = 0;  // records found at its response path
    std::int64_t elapsed_ms = 0;
};

struct EndpointSyncResult {
    std::string endpoint_id;
    bool ok = false;
    StoredRecords records;
    std::string error;  // why the endpoint failed, when it did
};

// Calls every endpoint once without storing anything; keeps no more than `record_limit` records of a
// response while counting them all. Fails when any endpoint fails, naming each failed endpoint and its reason.
Result<std::vector<EndpointTestResult>> test_integration(const OutboundHttp& http, const IntegrationConfig& config, std::size_t record_limit);

// Fetches every endpoint and stores its records; each endpoint succeeds or fails on its own (a full
// quota fails the endpoints whose records do not fit).
std::vector<EndpointSyncResult> sync_integration(const OutboundHttp& http, const RecordStorage& storage, const RecordDestination& destination,
                                                 const IntegrationConfig& config, std::size_t record_limit);

}  // namespace halvex
