/*
 * Serves one authenticated route that reports an organisation's current usage, which current_usage
 * works out from the document and usage stores. The organisationId must be present and one of the
 * caller's own: an empty one gets 400, a foreign one 403.
 */
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "usage/organisation_usage.h"

namespace halvex {

void register_usage_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/ai/usage", authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   std::string organisation_id = request.query_value("organisationId");
                   if (organisation_id.empty()) return reply_api_error(response, 400, "organisationId is required.");
                   if (!caller.belongs_to(organisation_id))
                       return reply_api_error(response, 403, "You are not a member of this organisation.");
                   response.set_json(200, current_usage(context.documents, context.usage, organisation_id));
               }));
}

}  // namespace halvex
