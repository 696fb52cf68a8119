#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/question_words.h"

namespace halvex {

// A span of time [start_ms, end_ms) in UTC, with the span just before it for comparisons.
struct DatePeriod {
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;
    std::string label;  // "November 2026", "Q3 2026", "the last 30 days", ...
    std::int64_t previous_start_ms = 0;
    std::int64_t previous_end_ms = 0;
    std::string previous_label;

    bool contains(std::int64_t at_ms) const { return at_ms >= start_ms && at_ms < end_ms; }
    bool previous_contains(std::int64_t at_ms) const { return at_ms >= previous_start_ms && at_ms < previous_end_ms; }
};

// The time span a question names, relative to `now_ms` and in calendar terms: "last month" is the
// previous calendar month, "this year" runs from 1 January to now, "last 30 days" ends now. None
// when the question names no span.
std::optional<DatePeriod> period_named_in(const Words& words, std::int64_t now_ms);

// Milliseconds at 00:00 UTC of the given day (month 1 to 12; days may overflow into later months).
std::int64_t utc_day_start_ms(int year, int month, int day);
// "2026-11" of the month holding `at_ms`.
std::string month_key(std::int64_t at_ms);
// "November 2026" for "2026-11".
std::string month_label(const std::string& key);

}  // namespace halvex
