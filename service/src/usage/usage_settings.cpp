/*
 * Reads the per-question share from the deployment profile and turns it into a token limit.
 */
#include "usage/usage_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace halvex {

Result<UsageSettings> read_usage_settings(const DeployProfile& profile) {
    UsageSettings settings;
    std::string share = profile.value("QUESTION_TOKEN_SHARE_PERCENT");
    if (share.empty()) return settings;
    double percent = 0;
    auto [end, error] = std::from_chars(share.data(), share.data() + share.size(), percent);
    // The whole text must be consumed, so "3%" is refused. The finite check catches "nan", which
    // would pass both range comparisons.
    if (error != std::errc() || end != share.data() + share.size() || !std::isfinite(percent) || percent < 0.1 || percent > 100)
        return bad_request("QUESTION_TOKEN_SHARE_PERCENT must be a number from 0.1 to 100, found \"" + share + "\"");
    settings.question_share_percent = percent;
    return settings;
}

std::int64_t question_token_limit(std::int64_t monthly_token_limit, const UsageSettings& settings) {
    // Rounds down to whole tokens: 3 percent of 250,000 gives 7,500.
    double share = std::floor(static_cast<double>(monthly_token_limit) * settings.question_share_percent / 100);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(share));
}

}  // namespace halvex
