#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "documents/document_store.h"
#include "integrations/integration_config.h"

namespace halvex {

// A record as stored, with the stable key that identifies it across fetches.
struct KeyedRecord {
    std::string key;
    nlohmann::json record;  // an object (a record that is not one is kept as {"value": record})
};

struct StoredRecords {
    std::size_t stored = 0;    // distinct records written (created or updated)
    std::size_t received = 0;  // records the endpoint returned
    bool truncated = false;    // more were received than one endpoint may store
    std::vector<KeyedRecord> kept;  // the records written, in the order the endpoint first named them
};

// Where fetched records go: the organisation's integration_data documents.
struct RecordDestination {
    std::string organisation_id;
    std::string user_id;
    std::int64_t synced_at_ms = 0;
};

// Stores up to `limit` records of one endpoint as integration_data documents. Each document's id is
// derived from the organisation, integration, endpoint and the record's stable key, so fetching the
// same records again updates them instead of adding copies.
StoredRecords store_endpoint_records(DocumentStore& documents, const RecordDestination& destination, const IntegrationConfig& config,
                                     const IntegrationEndpoint& endpoint, const std::vector<nlohmann::json>& records, std::size_t limit);

}  // namespace halvex
