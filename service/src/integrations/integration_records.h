#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "documents/document_store.h"
#include "documents/stored_record_quota.h"
#include "integrations/integration_config.h"
#include "integrations/response_records.h"

namespace halvex {

// A record as stored, with the stable key that identifies it across fetches.
struct KeyedRecord {
    std::string key;
    nlohmann::json record;  // an object (a record that is not one is kept as {"value": record})
};

struct StoredRecords {
    std::size_t stored = 0;    // distinct records written (created or updated)
    std::size_t received = 0;  // records the endpoint returned
    bool truncated = false;    // more were received than one endpoint may store (by count or memory)
    std::vector<KeyedRecord> kept;  // the records written, in the order the endpoint first named them
};

// Where fetched records go: the organisation's integration_data documents.
struct RecordDestination {
    std::string organisation_id;
    std::string user_id;
    std::int64_t synced_at_ms = 0;
};

// Where records are written and the organisation's quota that bounds them.
struct RecordStorage {
    DocumentStore& documents;
    const StoredRecordQuota& quota;
};

// Stores the kept records of one endpoint as integration_data documents. Each document's id is
// derived from the organisation, integration, endpoint and the record's stable key, so fetching the
// same records again updates them instead of adding copies. Fails, writing nothing, when the records
// would take the organisation past its quota.
Result<StoredRecords> store_endpoint_records(const RecordStorage& storage, const RecordDestination& destination, const IntegrationConfig& config,
                                             const IntegrationEndpoint& endpoint, const ResponseRecords& records);

}  // namespace halvex
