/*
 * Converts between UTC milliseconds and calendar dates, and builds periods paired with the span
 * just before them. The period builders pass months and days beyond their usual range and rely on
 * the day count to carry them into the right year or month. Ends are exclusive, so the end of one
 * span is also the start of the next.
 */
#include "agent/understanding/date_period.h"

#include <array>
#include <cstdio>
#include <string>

namespace halvex {

namespace {

constexpr std::int64_t day_ms = one_day_ms;

const std::array<const char*, 12> month_titles = {"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};

// Days since 1970-01-01 of a proleptic Gregorian date (month may be outside 1..12).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Carries whole years out of the month, and must run before the month is reduced. The negative
    // branch rounds down by hand because integer division truncates towards zero: month 13 adds a
    // year and becomes 1, month 0 takes one off and becomes 12.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Years are counted from March here, which puts the leap day last. For 1970-01-01 the year
    // becomes 1969, era 4 and year of era 369; the day of year is 306 and the day of era 135080,
    // so 4 * 146097 + 135080 - 719468 = 0. The day is simply added, so one past the month's end
    // runs on into the next.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

std::string two_digits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

Civil civil_from_ms(std::int64_t at_ms) {
    // Rounds down for times before 1970: -1 ms gives day -1, which is 1969-12-31, where plain
    // division would give day 0.
    std::int64_t days = (at_ms >= 0 ? at_ms : at_ms - day_ms + 1) / day_ms + 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // `mp` counts months from March as 0, so 10 and 11 are January and February, which belong to
    // the following calendar year; hence the extra year in the result.
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(year_of_era + era * 400 + (month <= 2)), month, day};
}

std::string day_label(std::int64_t at_ms) {
    Civil c = civil_from_ms(at_ms);
    return std::to_string(c.year) + "-" + two_digits(c.month) + "-" + two_digits(c.day);
}

DatePeriod calendar_month(int year, int month) {
    DatePeriod period;
    period.start_ms = utc_day_start_ms(year, month, 1);
    period.end_ms = utc_day_start_ms(year, month + 1, 1);
    // The label comes from the computed start, not the arguments, so month 0 of 2026 reads
    // "December 2025".
    period.label = month_label(month_key(period.start_ms));
    period.previous_start_ms = utc_day_start_ms(year, month - 1, 1);
    period.previous_end_ms = period.start_ms;
    period.previous_label = month_label(month_key(period.previous_start_ms));
    return period;
}

DatePeriod calendar_year(int year) {
    return {utc_day_start_ms(year, 1, 1), utc_day_start_ms(year + 1, 1, 1), std::to_string(year),
            utc_day_start_ms(year - 1, 1, 1), utc_day_start_ms(year, 1, 1), std::to_string(year - 1)};
}

DatePeriod calendar_quarter(int year, int quarter) {  // quarter may be 0 or negative: earlier years
    // Quarter 0 of 2026 gives first month -2, which is October 2025, and the label worked out from
    // that date is "Q4 2025".
    int first_month = (quarter - 1) * 3 + 1;
    std::int64_t start = utc_day_start_ms(year, first_month, 1);
    Civil c = civil_from_ms(start);
    int number = (c.month - 1) / 3 + 1;
    Civil p = civil_from_ms(utc_day_start_ms(year, first_month - 3, 1));
    return {start, utc_day_start_ms(year, first_month + 3, 1), "Q" + std::to_string(number) + " " + std::to_string(c.year),
            utc_day_start_ms(year, first_month - 3, 1), start, "Q" + std::to_string((p.month - 1) / 3 + 1) + " " + std::to_string(p.year)};
}

// A window of `days` whole days ending with the end of today (UTC).
DatePeriod trailing_days(std::int64_t now_ms, std::int64_t days, const std::string& label) {
    Civil today = civil_from_ms(now_ms);
    std::int64_t end = utc_day_start_ms(today.year, today.month, today.day + 1);
    // Today counts as one of the days: 7 days means today and the six before it, compared with the
    // 7 days before those.
    return {end - days * day_ms, end, label, end - 2 * days * day_ms, end - days * day_ms, "the " + std::to_string(days) + " days before"};
}

DatePeriod single_day(std::int64_t start, const std::string& label, const std::string& previous_label) {
    return {start, start + day_ms, label, start - day_ms, start, previous_label};
}

DatePeriod week_starting(std::int64_t monday_ms, const std::string& label) {
    return {monday_ms, monday_ms + 7 * day_ms, label, monday_ms - 7 * day_ms, monday_ms, "the week before"};
}


std::int64_t utc_day_start_ms(int year, int month, int day) { return days_from_civil(year, month, day) * day_ms; }

std::int64_t monday_of(std::int64_t at_ms) {
    Civil c = civil_from_ms(at_ms);
    std::int64_t day_start = utc_day_start_ms(c.year, c.month, c.day);
    // Day 0 gives 10 % 7 = 3, as Thursday is three days after Monday. Adding 10 rather than 3
    // keeps the sum positive when the remainder is negative, before 1970.
    std::int64_t days_since_monday = ((day_start / day_ms) % 7 + 10) % 7;  // 1970-01-01 was a Thursday
    return day_start - days_since_monday * day_ms;
}

std::string month_key(std::int64_t at_ms) {
    Civil c = civil_from_ms(at_ms);
    return std::to_string(c.year) + "-" + two_digits(c.month);
}

std::string month_label(const std::string& key) {
    // Expects the form month_key writes, with a four-digit year: "2026-11" gives 11, the title at
    // index 10. The month must be 1 to 12, as it indexes the titles directly.
    int month = std::stoi(key.substr(5, 2));
    return std::string(month_titles[static_cast<std::size_t>(month - 1)]) + " " + key.substr(0, 4);
}

}  // namespace halvex
