#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "integrations/integration_runs.h"
#include "knowledge/knowledge_store.h"

namespace halvex {

// The user's knowledge dataset that synced records go to.
struct KnowledgeDestination {
    std::string user_id;
    std::string dataset_id;
};

struct EndpointKnowledgeResult {
    std::string endpoint_id;
    bool ok = false;
    std::size_t records = 0;   // records in the endpoint's document
    bool truncated = false;    // the endpoint returned more records than one endpoint may keep
    std::string document_id;   // the document written, when it was
    std::string error;         // why the endpoint failed, when it did
};

struct KnowledgeSyncResult {
    std::size_t created = 0;  // records now in the knowledge base
    std::size_t failed = 0;   // records (or endpoints) that could not be brought there
    std::vector<EndpointKnowledgeResult> endpoints;

    std::size_t total() const { return created + failed; }
};

// Writes the records of each fetched endpoint (`fetched`, in the order of the configuration's
// endpoints) into one Markdown document of the user's knowledge dataset, replacing the one an earlier
// push wrote for that endpoint. A document's records count as created when it was stored, as failed
// when it was not (too large, knowledge base full), and records beyond the per-endpoint limit as
// failed; an endpoint that could not be fetched counts as one failed record, since how many it holds
// is unknown, and so does an empty document not stored.
KnowledgeSyncResult push_records_to_knowledge(KnowledgeStore& knowledge, const KnowledgeDestination& destination, const RecordDestination& records,
                                              const IntegrationConfig& config, const std::vector<EndpointSyncResult>& fetched,
                                              std::size_t record_limit);

}  // namespace halvex
