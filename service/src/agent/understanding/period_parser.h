#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "agent/understanding/date_period.h"
#include "agent/understanding/question_text.h"

namespace halvex {

// A span of time the question names, where it was named.
struct NamedPeriod {
    DatePeriod period;
    std::size_t at = 0;  // first token
};

// Finds every span of time the question names, in the order they appear, and marks their tokens as
// used. Understood: relative spans ("last month", "this quarter", "last 30 days", "the past 3 months",
// "year to date", "today"), named months with or without a year ("March", "march 2025"; a month
// without a year is its latest occurrence that has begun), quarters ("Q2", "the second quarter of
// 2025"), halves ("H1", "the first half"), years, ISO days, and ranges of these ("between April and
// June", "from 2026-01-01 to 2026-01-31", "since March", "before 2026"). All in UTC calendar terms.
std::vector<NamedPeriod> find_periods(QuestionText& text, std::int64_t now_ms);

}  // namespace halvex
