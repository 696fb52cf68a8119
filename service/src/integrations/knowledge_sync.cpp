/*
 * Stores each fetched endpoint's records as one Markdown document and adds up what arrived and
 * what did not. Endpoints are handled in turn: a failed fetch or a refused document is noted in
 * that endpoint's entry and the loop goes on. The result has one entry per fetched endpoint, in
 * the same order.
 */
#include "integrations/knowledge_sync.h"

#include <algorithm>

#include "core/clock.h"
#include "integrations/records_document.h"

namespace halvex {

namespace {

// Identifies an endpoint's document across syncs, whatever the integration or endpoint is called.
std::string endpoint_source_key(const RecordDestination& records, const IntegrationConfig& config, const IntegrationEndpoint& endpoint) {
    // The line breaks keep the ids apart: without them, ids "1" and "23" would join to the same
    // key as "12" and "3".
    return "integration\n" + records.organisation_id + "\n" + config.id + "\n" + endpoint.id;
}

}  // namespace

KnowledgeSyncResult push_records_to_knowledge(KnowledgeStore& knowledge, const KnowledgeDestination& destination, const RecordDestination& records,
                                              const IntegrationConfig& config, const std::vector<EndpointSyncResult>& fetched,
                                              std::size_t record_limit) {
    KnowledgeSyncResult result;
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        const EndpointSyncResult& fetch = fetched[index];
        // Pairs by position, so `config` must hold the endpoints that were fetched, in the same
        // order.
        const IntegrationEndpoint& endpoint = config.endpoints[index];
        EndpointKnowledgeResult entry{endpoint.id, false, fetch.records.kept.size(), fetch.records.truncated, {}, fetch.error};
        if (fetch.records.truncated) result.failed += fetch.records.received - record_limit;
        if (!fetch.ok) {
            result.failed += 1;
        } else {
            std::string text = records_document_text(config, endpoint, fetch.records.kept, iso8601(records.synced_at_ms));
            auto document = knowledge.replace(destination.user_id, destination.dataset_id, endpoint_source_key(records, config, endpoint),
                                              records_document_name(config, endpoint), "text/markdown", text);
            if (document) {
                entry.ok = true;
                entry.document_id = document->id;
                result.created += entry.records;
            } else {
                entry.error = document.error().message;
                // A refused document of 3 records adds 3 and an empty one adds 1, so the failure
                // shows in the total either way.
                result.failed += std::max<std::size_t>(entry.records, 1);
            }
        }
        result.endpoints.push_back(std::move(entry));
    }
    return result;
}

}  // namespace halvex
