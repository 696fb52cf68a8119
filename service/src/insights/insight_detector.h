#pragma once

#include <cstdint>
#include <vector>

#include "insights/finding.h"

namespace halvex {

// Runs every rule over every source that feeds the AI feed (all but those whose configuration turns
// ai_feed_enabled off), in source order then rule order.
std::vector<Finding> detect_insights(const OrganisationRecords& records, std::int64_t now_ms);

}  // namespace halvex
