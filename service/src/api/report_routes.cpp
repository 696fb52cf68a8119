/*
 * Answers list and delete requests for saved reports. A request is authenticated first, then takes
 * a place in the shared reports gate, and then reaches list_reports or delete_report, which pass
 * the caller's user id to the report store. Listing checks its query values before it asks the
 * store, and deletion writes an audit entry only once the store has returned the removed report.
 */
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/route_share.h"
#include "api/query_number.h"
#include "audit/service_action.h"
#include "core/clock.h"

namespace halvex {

namespace {

// Serves as both the default and the largest limit; the 400 reply in list_reports spells out 100,
// so the two have to change together.
constexpr std::size_t max_reports = 100;

nlohmann::json report_json(const SavedReport& report) {
    return {{"$id", report.id},
            {"id", report.id},
            {"title", report.title},
            {"period", report.period},
            {"report_json", report.report_json},
            {"created_at", iso8601(report.created_at)}};
}

// Lists the caller's own reports; a userId or organisationId in the query must be the caller's.
void list_reports(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    if (request.has_query("userId") && request.query_value("userId") != caller.user_id)
        return reply_api_error(response, 403, "You can only list your own reports.");
    std::optional<std::string> organisation_id;
    // An empty organisationId counts as not given: no membership is checked and the store gets no
    // organisation.
    if (request.has_query("organisationId") && !request.query_value("organisationId").empty()) {
        organisation_id = request.query_value("organisationId");
        if (!caller.belongs_to(*organisation_id)) return reply_api_error(response, 403, "You are not a member of this organisation.");
    }
    std::size_t limit = max_reports;
    if (request.has_query("limit")) {
        auto parsed = parse_positive_count(request.query_value("limit"), max_reports);
        if (!parsed) return reply_api_error(response, 400, "limit must be a whole number from 1 to 100.");
        limit = *parsed;
    }
    nlohmann::json documents = nlohmann::json::array();
    for (const SavedReport& report : context.reports.list(caller.user_id, organisation_id, limit)) documents.push_back(report_json(report));
    // total is the size of this reply's array, not a count of what the store may hold beyond
    // limit.
    response.set_json(200, {{"total", documents.size()}, {"documents", documents}});
}

void delete_report(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    auto removed = context.reports.remove(request.path_params.at(0), caller.user_id);
    if (!removed) return reply_api_error(response, 404, "Report not found.");
    // The store hands back the removed report, which supplies the organisation and title for the
    // audit entry after the deletion.
    record_service_action(context.audit, caller.user_id, removed->organisation_id, "report.delete", removed->title,
                          "Deleted the report \"" + removed->title + "\".");
    response.set_json(200, {{"ok", true}, {"id", removed->id}});
}

}  // namespace

void register_report_routes(Router& router, const ServiceContext& context) {
    // Both routes draw on this one share, so with four places per caller, four running lists leave
    // no place for a delete by the same caller.
    RouteShare& share = context.route_shares.reports;
    router.add("GET", "/api/reports",
               authenticated(context, within_share(share, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                                 list_reports(context, caller, request, response);
                             })));
    router.add("DELETE", "/api/reports/:id",
               authenticated(context, within_share(share, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                                 delete_report(context, caller, request, response);
                             })));
}

}  // namespace halvex
