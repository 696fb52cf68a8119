/*
 * Combines an account's plan with its token counter for the current UTC month, read from the clock
 * on each call, so a new month starts a new count.
 */
#include "usage/organisation_usage.h"

#include "core/clock.h"
#include "core/json_body.h"
#include "usage/usage_summary.h"

namespace halvex {

nlohmann::json current_usage(DocumentStore& documents, UsageStore& usage, const std::string& account) {
    auto organisation = documents.get("organisations", account, {"$id", {account}});
    Plan plan = plan_named(organisation ? text_member(organisation->data, "plan") : "");
    return usage_summary(plan, usage.tokens_used(account, utc_month(now_ms())));
}

}  // namespace halvex
