#pragma once

#include <cstdint>
#include <optional>
#include <string>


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

// A calendar day in UTC.
struct Civil {
    int year, month, day;
};
Civil civil_from_ms(std::int64_t at_ms);
// "2026-03-01".
std::string day_label(std::int64_t at_ms);

// Calendar spans in UTC, each with the span of the same kind just before it. Months and quarters may
// lie outside their usual range (month 0 is December of the year before).
DatePeriod calendar_month(int year, int month);
DatePeriod calendar_year(int year);
DatePeriod calendar_quarter(int year, int quarter);
// `days` whole days ending with the end of the day of `now_ms`.
DatePeriod trailing_days(std::int64_t now_ms, std::int64_t days, const std::string& label);
DatePeriod single_day(std::int64_t start, const std::string& label, const std::string& previous_label);
DatePeriod week_starting(std::int64_t monday_ms, const std::string& label);
// The Monday 00:00 UTC of the week holding `at_ms`.
std::int64_t monday_of(std::int64_t at_ms);

constexpr std::int64_t one_day_ms = 86'400'000;

// Milliseconds at 00:00 UTC of the given day (month 1 to 12; days may overflow into later months).
std::int64_t utc_day_start_ms(int year, int month, int day);
// "2026-11" of the month holding `at_ms`.
std::string month_key(std::int64_t at_ms);
// "November 2026" for "2026-11".
std::string month_label(const std::string& key);

}  // namespace halvex
