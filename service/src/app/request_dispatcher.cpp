/*
 * Takes each HTTP request to its handler and gives errors the shape of the area they occur in. The
 * constructor fills one router; handle then derives the area from the path and either reports an
 * already rejected request, passes it to the portal or the web deployment, or calls route. route
 * checks origin, preflight and project in that order before it dispatches. Replies go through the
 * CORS policy last, unless the portal or web deployment branch took the request or the method is
 * OPTIONS.
 */
#include "app/request_dispatcher.h"

#include <exception>

#include "api/api_reply.h"
#include "api/api_routes.h"
#include "http/request_log.h"
#include "v1/appwrite_reply.h"
#include "v1/v1_routes.h"
#include "verification/verification_routes.h"

namespace halvex {

namespace {

bool under(const std::string& path, const std::string& prefix) {
    // The added slash keeps neighbours apart: /v1/account is under /v1, but /v10 is not.
    return path == prefix || path.rfind(prefix + "/", 0) == 0;
}

Error status_error(int status) {
    switch (status) {
        case 413: return {413, "storage_file_too_large", "The request body is too large (at most 25 MiB)."};
        case 404: return not_found("The requested route was not found.", "general_route_not_found");
        case 405: return {405, "general_not_implemented", "The method is not allowed for this route."};
        // Passes the given status on, so 400 stays 400, with a general message.
        default: return {status, "general_argument_invalid", "The request could not be read."};
    }
}

}  // namespace

RequestDispatcher::RequestDispatcher(const ServiceContext& context, DatasetStores& datasets, std::set<std::string> allowed_origins, StaticSite site,
                                     std::optional<PortalSite> portal)
    : m_context(context), m_cors(std::move(allowed_origins)), m_site(std::move(site)), m_portal(std::move(portal)) {
    // Route handlers capture context by reference, and m_context refers to it too, so the context
    // must outlive the dispatcher.
    register_account_routes(m_router, context);
    register_document_routes(m_router, context);
    register_settings_routes(m_router, context);
    register_learned_word_routes(m_router, context);
    register_usage_routes(m_router, context);
    register_audit_routes(m_router, context);
    register_onboarding_routes(m_router, context);
    register_notification_routes(m_router, context);
    register_insight_routes(m_router, context);
    register_chat_routes(m_router, context, datasets.kept);
    register_conversation_routes(m_router, context);
    register_report_routes(m_router, context);
    register_knowledge_routes(m_router, context);
    register_decision_routes(m_router, context);
    register_integration_routes(m_router, context);
    register_dataset_routes(m_router, context, datasets);
    register_verification_routes(m_router, context.verification, context.verification_tokens_by_address);
}

RequestDispatcher::Area RequestDispatcher::area_of(const std::string& path) {
    if (under(path, "/v1")) return Area::v1;
    if (under(path, "/api")) return Area::api;
    // The human-verification script and its tokens answer errors as the REST API does.
    if (under(path, "/verification")) return Area::api;
    return Area::site;
}

void RequestDispatcher::reply_error(Area area, HttpResponse& response, const Error& error) const {
    if (area == Area::v1) return reply_appwrite_error(response, error);
    if (area == Area::api) return reply_api_error(response, error);
    response.status = error.status;
    response.body = error.message + "\n";
    response.content_type = "text/plain; charset=utf-8";
}

void RequestDispatcher::handle(HttpRequest& request, HttpResponse& response, int rejected_status) const {
    Area area = area_of(request.path);
    // A nonzero rejected_status is answered as an error without reaching a route, the portal or
    // the web deployment. The reply still gets its area's body and goes through m_cors below.
    if (rejected_status != 0) {
        reply_error(area, response, status_error(rejected_status));
    } else if (area == Area::site && m_portal && m_portal->handles(request.path)) {
        // The portal is asked first because its paths also count as Area::site, and the next
        // branch would otherwise take them.
        return m_portal->serve(request, response);
    } else if (area == Area::site) {
        if (request.method == "GET" || request.method == "HEAD")
            m_site.serve(request, response);
        else
            reply_error(area, response, status_error(405));
        return;
    } else {
        try {
            route(area, request, response);
        } catch (const std::exception& failure) {
            // The exception's text goes to the log only; the client gets a fixed message.
            write_log_line("internal error on " + request.method + " " + request.path + ": " + failure.what());
            reply_error(area, response, internal_error("Internal server error."));
        }
    }
    // A preflight from an allowed origin has already been answered by m_cors in route.
    if (request.method != "OPTIONS") m_cors.decorate(request, response);
}

void RequestDispatcher::route(Area area, HttpRequest& request, HttpResponse& response) const {
    std::string origin = request.header("origin");
    // Requests without an Origin header pass, as clients outside a browser often send none. The
    // test precedes the preflight answer, so a preflight from an origin that is not allowed gets
    // an error instead.
    if (!origin.empty() && !m_cors.is_allowed(origin))
        return reply_error(area, response, forbidden("The origin " + origin + " is not allowed to call this service.", "general_unknown_origin"));
    if (request.method == "OPTIONS") return m_cors.answer_preflight(request, response);
    std::string project = request.header("x-appwrite-project");
    // An absent header is accepted, so only a client that names a different project is turned
    // away; /api and /verification skip this test.
    if (area == Area::v1 && !project.empty() && project != m_context.project_id)
        return reply_error(area, response, not_found("Project with the requested ID could not be found. Please check the value of the X-Appwrite-Project header to ensure the correct project ID is being used.", "project_not_found"));
    switch (m_router.dispatch(request, response)) {
        case Router::Outcome::handled: return;
        case Router::Outcome::wrong_method: return reply_error(area, response, status_error(405));
        case Router::Outcome::no_route: return reply_error(area, response, status_error(404));
    }
}

}  // namespace halvex
