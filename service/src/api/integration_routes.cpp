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

void fetch_records(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    const IntegrationSettings& settings = context.integration_settings;
    RecordDestination destination{request->organisation_id, caller.user_id, now_ms()};
    auto results = sync_integration(OutboundHttp(settings), context.documents, destination, request->config, settings.max_records_per_endpoint);
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointSyncResult& result : results) {
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"stored", result.records.stored},
                                {"received", result.records.received}, {"limit", settings.max_records_per_endpoint},
                                {"truncated", result.records.truncated}};
        if (!result.ok) entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    response.set_json(200, {{"syncedAt", iso8601(destination.synced_at_ms)}, {"results", list}});
}

void sync_knowledge(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    std::string dataset_id = ensure_knowledge_dataset(context.documents, caller.user_id);
    if (dataset_id.empty()) return reply_api_error(response, internal_error("Your knowledge base could not be opened."));
    const IntegrationSettings& settings = context.integration_settings;
    RecordDestination records{request->organisation_id, caller.user_id, now_ms()};
    KnowledgeSyncResult synced = sync_integration_knowledge(OutboundHttp(settings), context.documents, context.knowledge, records,
                                                            {caller.user_id, dataset_id}, request->config, settings.max_records_per_endpoint);
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointKnowledgeResult& result : synced.endpoints) {
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"records", result.records}, {"truncated", result.truncated}};
        if (result.ok) entry["documentId"] = result.document_id;
        else entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    response.set_json(200, {{"created", synced.created},
                            {"failed", synced.failed},
                            {"total", synced.total()},
                            {"datasetId", dataset_id},
                            {"syncedAt", iso8601(records.synced_at_ms)},
                            {"results", list}});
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
