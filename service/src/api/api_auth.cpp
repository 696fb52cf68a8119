/*
 * Puts a sign-in check in front of API handlers, so that they receive a known caller instead of a
 * raw token. The body variant is built on the plain one, so the token is checked before the body
 * is parsed.
 */
#include "api/api_auth.h"

#include <algorithm>

#include "api/api_reply.h"
#include "core/json_body.h"

namespace halvex {

bool ApiCaller::belongs_to(const std::string& organisation_id) const {
    return std::find(organisation_ids.begin(), organisation_ids.end(), organisation_id) != organisation_ids.end();
}

HttpHandler authenticated(const ServiceContext& context, ApiHandler handler) {
    // The context is held by reference and must outlive the returned handler; the wrapped handler
    // is moved in and owned.
    return [&context, handler = std::move(handler)](HttpRequest& request, HttpResponse& response) {
        std::string token = request.header("x-appwrite-jwt");
        if (token.empty()) return reply_api_error(response, 401, "Missing X-Appwrite-JWT header.");
        auto caller = context.authenticator.from_jwt(token);
        if (!caller) return reply_api_error(response, 401, "Invalid or expired JWT.");
        handler(ApiCaller{caller->user_id, context.memberships.organisations_of(caller->user_id)}, request, response);
    };
}

HttpHandler authenticated_with_body(const ServiceContext& context, ApiBodyHandler handler) {
    return authenticated(context, [handler = std::move(handler)](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
        auto body = parse_json_object(request.body);
        // The parse error brings its own status and message, and the wrapped handler does not run.
        if (!body) return reply_api_error(response, body.error());
        handler(caller, *body, response);
    });
}

}  // namespace halvex
