/*
 * Keeps each user's knowledge datasets as records of one collection, found through a filter on the
 * owner. A new dataset is created only when the user's first record yields no id, and a lost
 * creation race ends in reading the winner's record. The dataset id may sit under either of two
 * field names, so reading and ownership checks handle both.
 */
#include "knowledge/knowledge_datasets.h"

#include "core/clock.h"
#include "crypto/unique_id.h"

namespace halvex {

namespace {

const std::string collection = "llm_user_settings";

DocumentPage datasets_of(DocumentStore& documents, const std::string& user_id, const std::optional<std::string>& dataset_id) {
    DocumentQuery query;
    query.filters.push_back({"userId", {user_id}});
    if (dataset_id) query.filters.push_back({"datasetId", {*dataset_id}});
    // One record is enough: callers take the first or compare total with zero.
    query.limit = 1;
    return documents.list(collection, query, {"userId", {user_id}});
}

std::string dataset_id_of(const Document& document) {
    // The contains test comes first because operator[] on a const JSON object requires the key to
    // exist.
    const nlohmann::json& id = document.data.contains("datasetId") ? document.data["datasetId"] : document.data.value("dataset_id", nlohmann::json());
    return id.is_string() ? id.get<std::string>() : "";
}

}  // namespace

std::string ensure_knowledge_dataset(DocumentStore& documents, const std::string& user_id) {
    DocumentPage existing = datasets_of(documents, user_id, std::nullopt);
    if (!existing.documents.empty()) {
        std::string id = dataset_id_of(existing.documents.front());
        if (!id.empty()) return id;
    }
    std::string record_id = "knowledge-" + user_id;
    // Two racing requests draw different dataset ids but share the record id, so the loser's
    // dataset id is dropped.
    std::string dataset_id = "kb_" + unique_id();
    auto created = documents.create(collection, record_id,
                                    {{"userId", user_id}, {"name", "Knowledge"}, {"datasetId", dataset_id}, {"created_at", iso8601(now_ms())}},
                                    user_id);
    if (created) return dataset_id;
    // Another request created it first: use that one.
    auto stored = documents.get(collection, record_id, {"userId", {user_id}});
    return stored ? dataset_id_of(*stored) : "";
}

bool owns_knowledge_dataset(DocumentStore& documents, const std::string& user_id, const std::string& dataset_id) {
    if (dataset_id.empty()) return false;
    if (datasets_of(documents, user_id, dataset_id).total > 0) return true;
    // The first query matched only datasetId; this one finds records that hold dataset_id.
    DocumentQuery legacy;
    legacy.filters.push_back({"userId", {user_id}});
    legacy.filters.push_back({"dataset_id", {dataset_id}});
    legacy.limit = 1;
    return documents.list(collection, legacy, {"userId", {user_id}}).total > 0;
}

}  // namespace halvex
