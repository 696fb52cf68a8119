/*
 * Turns a plan and a token count into the usage record.
 */
#include "usage/usage_summary.h"

#include <algorithm>
#include <cmath>

namespace halvex {

nlohmann::json usage_summary(const Plan& plan, std::int64_t tokens_used) {
    double share = plan.monthly_token_limit > 0 ? 100.0 * static_cast<double>(tokens_used) / static_cast<double>(plan.monthly_token_limit) : 100.0;
    // 83,333 of 250,000 gives 33.33. Throttling compares the raw counts instead: 249,999 rounds to
    // 100 here but is not yet throttled.
    double percentage = std::round(std::clamp(share, 0.0, 100.0) * 100.0) / 100.0;
    return {
        {"accountType", plan.name},
        {"tokensUsed", tokens_used},
        {"tokenLimit", plan.monthly_token_limit},
        {"percentage", percentage},
        {"throttled", tokens_used >= plan.monthly_token_limit},
    };
}

}  // namespace halvex
