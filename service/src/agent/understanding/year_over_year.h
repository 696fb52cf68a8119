#pragma once

#include <string>

#include "agent/understanding/date_period.h"

namespace halvex {

// The same span one year earlier ("March 2026" -> "March 2025"), with its own label and the span
// before it; a 29 February start or end moves to 1 March.
DatePeriod same_span_year_before(const DatePeriod& period);

// The calendar bucket one year before a bucket label of the executor ("2026-03" -> "2025-03",
// "2026-Q1" -> "2025-Q1", "2026" -> "2025"); empty for a label that does not start with a year.
std::string bucket_year_before(const std::string& label);

}  // namespace halvex
