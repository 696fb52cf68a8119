/*
 * Lists an organisation's insights, generates new ones from its data, and opens a conversation to
 * investigate one. Listing and generating settle the organisation through organisation_of and
 * return insights in the same JSON shape. Investigating starts from an insight's id instead and
 * searches all the caller's organisations. Generating and investigating both run within the
 * answers share of the workers, while listing does not.
 */
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/route_share.h"
#include "api/query_number.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "insights/insight_generation.h"
#include "insights/investigation_prompt.h"

namespace halvex {

namespace {

// Both the default and the largest size of a listing.
constexpr std::size_t max_insights = 500;
// Conversations opened to investigate an insight; History shows them with their own badge.
const char* conversation_source = "investigation";

// Shared by the listing and the generation reply, so a changed key affects both. The detection
// times are separate from $createdAt, which comes from the record's own creation time.
nlohmann::json insight_json(const Insight& insight) {
    return {
        {"$id", insight.id},
        {"organisation_id", insight.organisation_id},
        {"fingerprint", insight.fingerprint},
        {"title", insight.title},
        {"severity", insight.severity},
        {"status", insight.status},
        {"description", insight.description},
        {"source_label", insight.source_label},
        {"recommended_actions", insight.recommended_actions},
        {"evidence_json", insight.evidence_json},
        {"verification_link", insight.verification_link},
        {"occurrence_count", insight.occurrence_count},
        {"first_detected_at", iso8601(insight.first_detected_at)},
        {"last_detected_at", iso8601(insight.last_detected_at)},
        {"$createdAt", iso8601(insight.created_at)},
    };
}

// The organisation a call is about: the one named (the caller must belong to it), else the caller's
// first. Empty text when the caller has none yet.
Result<std::string> organisation_of(const ApiCaller& caller, const std::string& named) {
    // Empty text is a success, not an error, so callers must test for it separately: list_insights
    // answers with an empty list and generate refuses.
    if (named.empty()) return caller.organisation_ids.empty() ? std::string() : caller.organisation_ids.front();
    if (!caller.belongs_to(named)) return forbidden("You are not a member of this organisation.");
    return named;
}

void list_insights(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    std::size_t limit = max_insights;
    // A limit that is present but does not parse is refused; the default applies only when the
    // parameter is absent.
    if (request.has_query("limit")) {
        auto parsed = parse_positive_count(request.query_value("limit"), max_insights);
        if (!parsed) return reply_api_error(response, 400, "limit must be a whole number from 1 to 500.");
        limit = *parsed;
    }
    auto organisation = organisation_of(caller, request.query_value("organisationId"));
    if (!organisation) return reply_api_error(response, organisation.error());
    nlohmann::json data = nlohmann::json::array();
    // A caller without an organisation gets an empty list with status 200, and the store is not
    // asked.
    if (!organisation->empty())
        for (const Insight& insight : context.insights.latest(*organisation, limit)) data.push_back(insight_json(insight));
    response.set_json(200, {{"data", data}, {"total", data.size()}});
}

void generate(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto organisation = organisation_of(caller, text_member(body, "organisationId"));
    if (!organisation) return reply_api_error(response, organisation.error());
    // Unlike the listing, generation cannot go on without an organisation, since its data is what
    // gets analysed.
    if (organisation->empty()) return reply_api_error(response, 400, "Your workspace is not ready yet. Finish onboarding first.");
    GenerationResult result =
        generate_insights(context.documents, context.settings, context.insights, caller.user_id, *organisation, now_ms());
    // This case must be tested before the plain zero below, which would also catch it. With 0
    // records and 120 left out, the user is told to turn the AI Feed on; with 0 and 0, to import
    // or connect data.
    if (result.records == 0 && result.records_left_out > 0)
        return reply_api_error(response, 422, "None of your data sources feeds the AI Feed: turn the AI Feed on for a source, then generate again.");
    if (result.records == 0)
        return reply_api_error(response, 422,
                               "There is nothing to analyse yet: import a CSV or Excel file or connect a data source, then generate again.");
    nlohmann::json data = nlohmann::json::array();
    for (const Insight& insight : result.detected) data.push_back(insight_json(insight));
    // "created" is reported apart from "detected", so a client should not take the length of the
    // list for the number of new insights.
    response.set_json(200, {{"analysedSources", result.sources}, {"analysedRecords", result.records}, {"detected", result.detected.size()},
                            {"created", result.created}, {"data", data}});
}

void investigate(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    // The search is limited to the caller's organisations, so an insight outside them gives 404
    // just like an unknown id.
    auto insight = context.insights.find(request.path_params.at(0), caller.organisation_ids);
    if (!insight) return reply_api_error(response, 404, "Insight not found.");
    // The conversation belongs to the insight's organisation, which need not be the caller's
    // first. Each successful call creates a conversation, so repeating the request is not free of
    // effect.
    ConversationRecord conversation =
        context.conversations.create(caller.user_id, insight->organisation_id, "Investigate: " + insight->title, conversation_source);
    // The prompt is only returned here; nothing in this handler sends it, so the client has to
    // post it to the conversation.
    response.set_json(200, {{"conversationId", conversation.id}, {"prompt", investigation_prompt(*insight)}, {"insightId", insight->id}});
}

}  // namespace

// The handlers hold the context by reference, so it must outlive the router. The share is applied
// inside the authentication, so a request without a valid caller does not use it up.
void register_insight_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/ai/insights", authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   list_insights(context, caller, request, response);
               }));
    router.add("POST", "/api/ai/insights/generate",
               authenticated_with_body(context, within_share(context.route_shares.answers,
                                                             [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                                                                 generate(context, caller, body, response);
                                                             })));
    router.add("POST", "/api/ai/insights/:id/investigate",
               authenticated(context, within_share(context.route_shares.answers,
                                                   [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                                                       investigate(context, caller, request, response);
                                                   })));
}

}  // namespace halvex
