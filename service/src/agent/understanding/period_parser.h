#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "agent/understanding/date_period.h"
#include "agent/understanding/question_text.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Where a month, quarter or half named without a year falls. By default its latest occurrence that has
// begun by `latest_ms` (the data's last date when it ends before now, else now); in a follow-up, the
// occurrence nearest to the period the conversation was about ("and in February?" after January 2025
// is February 2025).
struct YearAnchor {
    std::optional<std::int64_t> latest_ms;
    std::optional<std::int64_t> near_ms;
};

// The anchor for a question about `source`: the period a follow-up builds on when it is a calendar span
// of at most a year, else the latest date the source holds.
YearAnchor year_anchor(const DatasetSource& source, const std::optional<DatePeriod>& kept);

// A span of time the question names, where it was named.
struct NamedPeriod {
    DatePeriod period;
    std::size_t at = 0;  // first token
};

// Finds every span of time the question names, in the order they appear, and marks their tokens as
// used. Understood: relative spans ("last month", "this quarter", "last 30 days", "the past 3 months",
// "year to date", "today"), named months with or without a year ("March", "march 2025"; a month
// without a year placed by `anchor`), quarters ("Q2", "the second quarter of
// 2025"), halves ("H1", "the first half"), years, ISO days, and ranges of these ("between April and
// June", "from 2026-01-01 to 2026-01-31", "since March", "before 2026"). All in UTC calendar terms.
std::vector<NamedPeriod> find_periods(QuestionText& text, std::int64_t now_ms, const YearAnchor& anchor = {});

}  // namespace halvex
