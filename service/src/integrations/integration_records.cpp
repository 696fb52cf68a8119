/*
 * Converts fetched records into documents and writes them in one batch. Each record gets a stable
 * key, the key gives the document id, and repeats are merged before the quota check, so the quota
 * is asked about exactly the batch that is then written.
 */
#include "integrations/integration_records.h"

#include <map>

#include "core/clock.h"
#include "crypto/digest.h"

namespace halvex {

namespace {

// Document ids allow 36 characters of [a-zA-Z0-9._-]: "r" and 35 hex digits of a digest.
std::string record_document_id(const RecordDestination& destination, const IntegrationConfig& config,
                               const IntegrationEndpoint& endpoint, const std::string& record_key) {
    // The line breaks keep neighbouring parts apart, so "ab" with "c" and "a" with "bc" do not
    // form the same text. Changing the parts or their order changes every id, and the next fetch
    // would add copies beside the stored documents.
    std::string identity = destination.organisation_id + '\n' + config.id + '\n' + endpoint.id + '\n' + record_key;
    return "r" + sha256_hex(identity).substr(0, 35);
}

}  // namespace

Result<StoredRecords> store_endpoint_records(const RecordStorage& storage, const RecordDestination& destination, const IntegrationConfig& config,
                                             const IntegrationEndpoint& endpoint, const ResponseRecords& records) {
    StoredRecords result;
    result.received = records.received;
    // Compared before repeats are merged, so duplicate keys alone never count as truncation.
    result.truncated = records.received > records.kept.size();
    std::string synced_at = iso8601(destination.synced_at_ms);
    std::vector<std::pair<std::string, nlohmann::json>> batch;
    // Maps a document id to its index in both batch and result.kept, which must grow together. For
    // the keys A, B, A both end with two entries, and A keeps first place but holds the third
    // record.
    std::map<std::string, std::size_t> position_of;
    for (const nlohmann::json& record : records.kept) {
        std::string record_key = stable_record_key(record);
        std::string id = record_document_id(destination, config, endpoint, record_key);
        nlohmann::json raw = record.is_object() ? record : nlohmann::json{{"value", record}};
        nlohmann::json data = {{"integration_id", config.id},
                               {"endpoint_id", endpoint.id},
                               {"source_type", config.type.empty() ? "custom" : config.type},
                               {"data_type", endpoint.data_type},
                               {"organisation_id", destination.organisation_id},
                               {"raw_data", raw.dump()},
                               {"record_key", record_key},
                               {"label", endpoint.display_name() + " - " + record_key},
                               {"synced_at", synced_at}};
        // A key repeated within one response keeps its last record.
        auto [known, added] = position_of.emplace(id, batch.size());
        if (added) {
            // The id is moved only after emplace has copied it into the map.
            batch.emplace_back(std::move(id), std::move(data));
            result.kept.push_back({std::move(record_key), std::move(raw)});
        } else {
            batch[known->second].second = std::move(data);
            result.kept[known->second].record = std::move(raw);
        }
    }
    // Checked before put_all, so a refusal returns with nothing written.
    Status admitted = storage.quota.admits(destination.organisation_id, batch);
    if (!admitted) return admitted.error();
    storage.documents.put_all("integration_data", batch, destination.user_id);
    result.stored = batch.size();
    return result;
}

}  // namespace halvex
