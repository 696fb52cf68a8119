/*
 * Answers three POST routes that try out an integration, fetch its records, or fetch them and
 * write them to the caller's knowledge base. All three handlers start with read_request, which
 * settles the organisation and the configuration, and stop at the first error. The two that fetch
 * go through fetch_endpoints, whose FetchedEndpoints carries the destination, one timestamp and
 * the per-endpoint results on to the reply and to push_to_knowledge. integration_route wraps each
 * handler in authentication and the share of workers that integrations have in common.
 */
#include <malloc.h>

#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/route_share.h"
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

// Checks run from cheap to specific and the first failure decides the reply. Membership is tested
// before the configuration is looked up, so naming someone else's organisation gives a forbidden
// error and not a hint about which integrations it has.
Result<IntegrationRequest> read_request(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body) {
    std::string integration_id = text_member(body, "integrationId");
    if (integration_id.empty()) return bad_request("integrationId is required.");
    std::string organisation_id = text_member(body, "organisationId");
    if (!organisation_id.empty() && !caller.belongs_to(organisation_id))
        return forbidden("You are not a member of this organisation.");
    // A caller in organisations A and B who names none gets A. A caller in no organisation keeps
    // the empty id and is turned away on the next line, so the lookup below has an id to work
    // with.
    if (organisation_id.empty() && !caller.organisation_ids.empty()) organisation_id = caller.organisation_ids.front();
    if (organisation_id.empty()) return bad_request("Your workspace is not ready yet.");
    auto config = find_integration_config(integration_configs(context.settings, caller.user_id, organisation_id), integration_id);
    if (!config) return not_found("The integration " + integration_id + " is not configured in this workspace.", "integration_not_found");
    // Past this check the handlers can count on at least one endpoint in the configuration.
    if (config->endpoints.empty()) return bad_request("The integration has no endpoints to call.");
    return IntegrationRequest{organisation_id, std::move(*config)};
}

void test_connection(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    // The test gets the HTTP client, the configuration and the row limit, but no document store,
    // quota or destination as sync_integration does.
    auto results = test_integration(OutboundHttp(context.integration_settings), request->config,
                                    context.integration_settings.max_records_per_endpoint);
    if (!results) return reply_api_error(response, results.error());
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointTestResult& result : *results)
        list.push_back({{"endpoint", result.endpoint}, {"rows", result.rows}, {"elapsedMs", result.elapsed_ms}});
    // A failed test has already returned above, so ok is a constant here. Unlike the fetch reply,
    // the entries carry no ok or error of their own.
    response.set_json(200, {{"ok", true}, {"results", list}});
}

// The records of one fetch of every endpoint, stored in the organisation's integration_data.
struct FetchedEndpoints {
    // Also holds the sync time, which the replies turn into syncedAt and the knowledge write
    // receives along with the organisation and user.
    RecordDestination records;
    // A failing endpoint is marked in its own entry with ok and error, so the others' results are
    // still reported.
    std::vector<EndpointSyncResult> results;
};

FetchedEndpoints fetch_endpoints(const ServiceContext& context, const ApiCaller& caller, const IntegrationRequest& request) {
    const IntegrationSettings& settings = context.integration_settings;
    // The clock is read once here. Everything made from this fetch then shares one sync time,
    // however long the endpoints take to answer.
    RecordDestination records{request.organisation_id, caller.user_id, now_ms()};
    auto results = sync_integration(OutboundHttp(settings), {context.documents, context.record_quota}, records, request.config,
                                    settings.max_records_per_endpoint);
    // The destination is moved out only after sync_integration has finished with it.
    return {std::move(records), std::move(results)};
}

nlohmann::json fetch_json(const FetchedEndpoints& fetched, std::size_t record_limit) {
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointSyncResult& result : fetched.results) {
        // The counts are given for failed endpoints too; error is added only when ok is false.
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"stored", result.records.stored},
                                {"received", result.records.received}, {"limit", record_limit},
                                {"truncated", result.records.truncated}};
        if (!result.ok) entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    return {{"syncedAt", iso8601(fetched.records.synced_at_ms)}, {"results", list}};
}

// Writes the fetched records to the caller's knowledge base and answers what that did.
Result<nlohmann::json> push_to_knowledge(const ServiceContext& context, const ApiCaller& caller, const IntegrationRequest& request,
                                         const FetchedEndpoints& fetched) {
    // An empty id is how a failure shows here, so it must be caught before the id is used as the
    // target of the write.
    std::string dataset_id = ensure_knowledge_dataset(context.documents, caller.user_id);
    if (dataset_id.empty()) return internal_error("Your knowledge base could not be opened.");
    // Works from the results of the fetch just made, under the same record limit, so what reaches
    // the knowledge base matches what the caller's reply describes.
    KnowledgeSyncResult pushed = push_records_to_knowledge(context.knowledge, {caller.user_id, dataset_id}, fetched.records, request.config,
                                                           fetched.results, context.integration_settings.max_records_per_endpoint);
    nlohmann::json list = nlohmann::json::array();
    for (const EndpointKnowledgeResult& result : pushed.endpoints) {
        nlohmann::json entry = {{"endpointId", result.endpoint_id}, {"ok", result.ok}, {"records", result.records}, {"truncated", result.truncated}};
        // An entry has either documentId or error, not both, so a client can choose by ok.
        if (result.ok) entry["documentId"] = result.document_id;
        else entry["error"] = result.error;
        list.push_back(std::move(entry));
    }
    return nlohmann::json{{"created", pushed.created}, {"failed", pushed.failed}, {"total", pushed.total()}, {"datasetId", dataset_id}, {"results", list}};
}

// Fetch: the records are stored, and go to the knowledge base too unless the integration says not to.
void fetch_records(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    FetchedEndpoints fetched = fetch_endpoints(context, caller, *request);
    nlohmann::json reply = fetch_json(fetched, context.integration_settings.max_records_per_endpoint);
    if (request->config.push_to_knowledge) {
        auto pushed = push_to_knowledge(context, caller, *request, fetched);
        // A failed push does not turn the reply into an error, because the fetch itself has
        // already been carried out. The caller still gets 200 with the fetch results, and
        // knowledge then holds just an error text.
        reply["knowledge"] = pushed ? *pushed : nlohmann::json{{"error", pushed.error().message}};
    }
    response.set_json(200, reply);
}

// Sync to the knowledge base: fetched again and written there, whatever the integration's setting.
void sync_knowledge(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto request = read_request(context, caller, body);
    if (!request) return reply_api_error(response, request.error());
    FetchedEndpoints fetched = fetch_endpoints(context, caller, *request);
    auto pushed = push_to_knowledge(context, caller, *request, fetched);
    // Here the push is what was asked for, so its failure is the reply. The fetch before it is not
    // undone.
    if (!pushed) return reply_api_error(response, pushed.error());
    // push_to_knowledge sets no syncedAt, and emplace would leave an existing member alone, so the
    // time added is that of this fetch.
    pushed->emplace("syncedAt", iso8601(fetched.records.synced_at_ms));
    response.set_json(200, *pushed);
}

// Runs an integration request within the integrations' share of the workers. Afterwards the memory
// its responses took goes back to the system rather than staying with the worker's allocator arena.
HttpHandler integration_route(const ServiceContext& context, void (*run)(const ServiceContext&, const ApiCaller&, const nlohmann::json&, HttpResponse&)) {
    // The handler keeps a reference to context, which therefore has to outlive the router. run is
    // a plain function pointer and is copied. Authentication is the outer wrapper and the share
    // the inner one, so the share applies to callers already identified.
    return authenticated_with_body(
        context, within_share(context.route_shares.integrations, [&context, run](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
            run(context, caller, body, response);
            // Has to follow run: the fetched results and the JSON built from them are locals of
            // the handler and are freed only when it returns. The 0 asks for no spare room to be
            // kept at the top of the heap.
            malloc_trim(0);
        }));
}

}  // namespace

void register_integration_routes(Router& router, const ServiceContext& context) {
    router.add("POST", "/api/integrations/test", integration_route(context, test_connection));
    router.add("POST", "/api/integrations/sync", integration_route(context, fetch_records));
    router.add("POST", "/api/integrations/sync-knowledge", integration_route(context, sync_knowledge));
}

}  // namespace halvex
