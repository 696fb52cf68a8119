#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "usage/usage_summary.h"

namespace halvex {

void register_usage_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/ai/usage", authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   std::string organisation_id = request.query_value("organisationId");
                   if (organisation_id.empty()) return reply_api_error(response, 400, "organisationId is required.");
                   if (!caller.belongs_to(organisation_id))
                       return reply_api_error(response, 403, "You are not a member of this organisation.");
                   auto organisation = context.documents.get("organisations", organisation_id, {"$id", {organisation_id}});
                   Plan plan = plan_named(organisation ? text_member(organisation->data, "plan") : "");
                   std::int64_t used = context.usage.tokens_used(organisation_id, utc_month(now_ms()));
                   response.set_json(200, usage_summary(plan, used));
               }));
}

}  // namespace halvex
