#pragma once

#include <cstdint>

#include "app/deploy_profile.h"
#include "core/result.h"
#include "usage/plans.h"

namespace halvex {

// How much of the monthly AI token allowance one question may use, its question and answer together:
// QUESTION_TOKEN_SHARE_PERCENT in the deployment profile, a number from 0.1 to 100 (3 when unset), so
// that no single question can use up the month.
struct UsageSettings {
    double question_share_percent = 3;
};

Result<UsageSettings> read_usage_settings(const DeployProfile& profile);

// The tokens one question may use on a plan with this monthly allowance (at least 1).
std::int64_t question_token_limit(std::int64_t monthly_token_limit, const UsageSettings& settings);

}  // namespace halvex
