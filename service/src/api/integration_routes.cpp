#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "datasets/organisation_records.h"
#include "integrations/knowledge_sync.h"
#include "knowledge/knowledge_datasets.h"

namespace halvex {

namespace {

// The caller's organisation (the one named in the body, which must be theirs, else their first) and
// the integration it asks for from the integrations_config list the caller sees.
struct IntegrationRequest {
    std::string organisation_id;
    IntegrationConfig config;
};

Result<IntegrationRequest> read_request(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body) {
    std::string integration_id = text_member(body, "integrationId");
    if (integration_id.empty()) return bad_request("integrationId is required.");
    std::string organisation_id = text_member(body, "organisationId");
    if (!organisation_id.empty() && !caller.belongs_to(organisation_id))
        return forbidden("You are not a member of this organisation.");
    if (organisation_id.empty() && !caller.organisation_ids.empty()) organisation_id = caller.organisation_ids.front();
    if (organisation_id.empty()) return bad_request("Your workspace is not ready yet.");
    auto config = find_integration_config(integration_configs(context.settings, caller.user_id, organisation_id), integration_id);
    if (!config) return not_found("The integration " + integration_id + " is not configured in this workspace.", "integration_not_found");
    if (config->endpoints.empty()) return bad_request("The integration has no endpoints to call.");
    return IntegrationRequest{organisation_id, std::move(*config)};
}

void test_connection(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    auto results = test_integration(OutboundHttp(context.integration_settings), request->config);
    if (!results) return reply_api_error(response, results.error());
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointTestResult& result : *results)
        list.push_back({{"endpoint", result.endpoint}, {"rows", result.rows}, {"elapsedMs", result.elapsed_ms}});
    response.set_json(200, {{"ok", true}, {"results", list}});
}

// What a push of fetched records to the caller's knowledge base did, as the API answers it.
nlohmann::json knowledge_json(const KnowledgeSyncResult& synced, const std::string& dataset_id) {
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointKnowledgeResult& result : synced.endpoints) {
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"records", result.records}, {"truncated", result.truncated}};
        if (result.ok) entry["documentId"] = result.document_id;
        else entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    return {{"created", synced.created}, {"failed", synced.failed}, {"total", synced.total()}, {"datasetId", dataset_id}, {"results", list}};
}

// Fetches every endpoint and stores its records; with `to_knowledge`, also writes them to the caller's
// knowledge base and answers what that did under "knowledge".
nlohmann::json fetch_integration(const ServiceContext& context, const ApiCaller& caller, const IntegrationRequest& request, bool to_knowledge) {
    const IntegrationSettings& settings = context.integration_settings;
    RecordDestination records{request.organisation_id, caller.user_id, now_ms()};
    auto results = sync_integration(OutboundHttp(settings), context.documents, records, request.config, settings.max_records_per_endpoint);
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointSyncResult& result : results) {
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"stored", result.records.stored},
                                {"received", result.records.received}, {"limit", settings.max_records_per_endpoint},
                                {"truncated", result.records.truncated}};
        if (!result.ok) entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    nlohmann::json reply = {{"syncedAt", iso8601(records.synced_at_ms)}, {"results", list}};
    if (!to_knowledge) return reply;
    std::string dataset_id = ensure_knowledge_dataset(context.documents, caller.user_id);
    if (dataset_id.empty()) {
        reply["knowledge"] = {{"error", "Your knowledge base could not be opened."}};
        return reply;
    }
    KnowledgeSyncResult pushed = push_records_to_knowledge(context.knowledge, {caller.user_id, dataset_id}, records, request.config, results,
                                                           settings.max_records_per_endpoint);
    reply["knowledge"] = knowledge_json(pushed, dataset_id);
    return reply;
}

// Fetch: the records are stored, and go to the knowledge base too unless the integration says not to.
void fetch_records(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    response.set_json(200, fetch_integration(context, caller, *request, request->config.push_to_knowledge));
}

// Sync to the knowledge base: fetched again and written there, whatever the integration's setting.
void sync_knowledge(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    nlohmann::json fetched = fetch_integration(context, caller, *request, true);
    if (fetched["knowledge"].contains("error")) return reply_api_error(response, internal_error(fetched["knowledge"]["error"].get<std::string>()));
    nlohmann::json reply = fetched["knowledge"];
    reply["syncedAt"] = fetched["syncedAt"];
    response.set_json(200, reply);
}

}  // namespace

void register_integration_routes(Router& router, const ServiceContext& context) {
    router.add("POST", "/api/integrations/test",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   test_connection(context, caller, body, response);
               }));
    router.add("POST", "/api/integrations/sync",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   fetch_records(context, caller, body, response);
               }));
    router.add("POST", "/api/integrations/sync-knowledge",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   sync_knowledge(context, caller, body, response);
               }));
}

}  // namespace halvex
