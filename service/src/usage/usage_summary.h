#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "usage/plans.h"

namespace halvex {

// The usage record the client shows: accountType, tokensUsed, tokenLimit, percentage (0 to 100, two
// decimals) and throttled (the monthly limit is reached and enforced).
nlohmann::json usage_summary(const Plan& plan, std::int64_t tokens_used);

}  // namespace halvex
