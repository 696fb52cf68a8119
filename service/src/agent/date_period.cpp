/*
 * Recognises the time span a question names and works out its bounds, its label and the span
 * before it, all in UTC. period_named_in tries relative spans first, then named months and years.
 * The builders, such as calendar_month and trailing_days, rest on utc_day_start_ms, which accepts
 * months and days outside their usual range, so callers can subtract months without handling the
 * turn of the year. civil_from_ms goes the other way, from a time to its date. Ends are exclusive
 * throughout, so one span's start can serve as the previous span's end.
 */
#include "agent/date_period.h"

#include <array>
#include <cstdio>

namespace halvex {

namespace {

// Days in UTC have this one length here, with no clock changes, so spans of days and weeks can be
// built by plain multiplication.
constexpr std::int64_t day_ms = 86'400'000;

const std::array<const char*, 12> month_names = {"january", "february", "march",     "april",   "may",      "june",
                                                  "july",    "august",   "september", "october", "november", "december"};
const std::array<const char*, 12> month_titles = {"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};

// Days since 1970-01-01 of a proleptic Gregorian date (month may be outside 1..12).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Brings the month into 1 to 12 and carries the rest into the year: month 0 of 2026 becomes
    // December 2025, and month 13 becomes January 2027. The negative branch is needed because
    // integer division rounds towards zero.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // The year is counted from March, so that a leap day falls at its very end; January and
    // February therefore belong to the year before.
    year -= month <= 2;
    // The Gregorian calendar repeats after 400 years, or 146097 days. Subtracting 399 makes the
    // division round down for negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    // Gives the days before a month counted from March: 0 for March, 31 for April, 61 for May. The
    // day is simply added, so one past the end of a month lands in the next.
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // Shifts the count so that 1970-01-01 is day 0: that date gives 4 * 146097 + 135080 - 719468 =
    // 0.
    return era * 146097 + day_of_era - 719468;
}

struct Civil {
    int year, month, day;
};

// The inverse of days_from_civil, with the same years starting in March; the time within the day
// is dropped.
Civil civil_from_ms(std::int64_t at_ms) {
    // Rounds down for times before 1970 as well: -1 ms belongs to day -1, which is 1969-12-31, and
    // not to day 0.
    std::int64_t days = (at_ms >= 0 ? at_ms : at_ms - day_ms + 1) / day_ms + 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    // Takes the leap days out before dividing by 365; without this the last days of a year could
    // count towards the next.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get their calendar year back
    // here.
    return {static_cast<int>(year_of_era + era * 400 + (month <= 2)), month, day};
}

std::string two_digits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string day_label(std::int64_t at_ms) {
    Civil c = civil_from_ms(at_ms);
    return std::to_string(c.year) + "-" + two_digits(c.month) + "-" + two_digits(c.day);
}

// The month may lie outside 1 to 12, which is why the labels are made from the computed starts:
// month 0 of 2026 is labelled "December 2025".
DatePeriod calendar_month(int year, int month) {
    DatePeriod period;
    period.start_ms = utc_day_start_ms(year, month, 1);
    period.end_ms = utc_day_start_ms(year, month + 1, 1);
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
    // Quarter 0 of 2026 gives first month -2, which is October 2025, so the label below reads "Q4
    // 2025". Number and year are taken from the computed start for this reason.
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
    // The end is the coming midnight, so today counts as one of the days: 7 days on 10 March run
    // from 4 March 00:00 to 11 March 00:00.
    std::int64_t end = utc_day_start_ms(today.year, today.month, today.day + 1);
    return {end - days * day_ms, end, label, end - 2 * days * day_ms, end - days * day_ms, "the " + std::to_string(days) + " days before"};
}

DatePeriod single_day(std::int64_t start, const std::string& label, const std::string& previous_label) {
    return {start, start + day_ms, label, start - day_ms, start, previous_label};
}

DatePeriod week_starting(std::int64_t monday_ms, const std::string& label) {
    return {monday_ms, monday_ms + 7 * day_ms, label, monday_ms - 7 * day_ms, monday_ms, "the week before"};
}

std::optional<int> number_word(const std::string& word) {
    // At most three digits, which also keeps std::stoi and the later multiplications well within
    // range.
    if (word.empty() || word.size() > 3) return std::nullopt;
    for (char c : word)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(word);
}

std::optional<int> year_word(const std::string& word) {
    if (word.size() != 4) return std::nullopt;
    for (char c : word)
        if (c < '0' || c > '9') return std::nullopt;
    int year = std::stoi(word);
    return year >= 1970 && year <= 2200 ? std::optional<int>(year) : std::nullopt;
}

// Goes through the question from left to right and returns at the first pair or triple of words
// that names a span. "yesterday" and "today" are looked at after that, so "last month" wins over a
// "today" in the same question.
std::optional<DatePeriod> relative_span(const Words& words, std::int64_t now_ms) {
    Civil today = civil_from_ms(now_ms);
    std::int64_t today_start = utc_day_start_ms(today.year, today.month, today.day);
    // Day 0, a Thursday, gives 10 % 7 = 3 days since Monday. Adding 10 and not 3 keeps the sum
    // positive for days before 1970, whose remainder can be as low as -6.
    std::int64_t days_since_monday = ((today_start / day_ms) % 7 + 10) % 7;  // 1970-01-01 was a Thursday
    std::int64_t this_monday = today_start - days_since_monday * day_ms;
    int quarter = (today.month - 1) / 3 + 1;
    for (std::size_t i = 0; i + 1 < words.list.size(); ++i) {
        const std::string& first = words.list[i];
        const std::string& second = words.list[i + 1];
        bool last = first == "last" || first == "previous" || first == "past" || first == "prior";
        bool current = first == "this" || first == "current";
        if (second == "month" && last) return calendar_month(today.year, today.month - 1);
        if (second == "month" && current) {
            DatePeriod period = calendar_month(today.year, today.month);
            // The end is exclusive, so one more millisecond keeps a record stamped exactly now
            // inside the span. The previous span stays the whole month before.
            period.end_ms = now_ms + 1;
            return period;
        }
        if (second == "year" && last) return calendar_year(today.year - 1);
        if (second == "year" && current) {
            DatePeriod period = calendar_year(today.year);
            period.end_ms = now_ms + 1;
            return period;
        }
        if (second == "quarter" && last) return calendar_quarter(today.year, quarter - 1);
        if (second == "quarter" && current) return calendar_quarter(today.year, quarter);
        if (second == "week" && last) return week_starting(this_monday - 7 * day_ms, "the week of " + day_label(this_monday - 7 * day_ms));
        if (second == "week" && current) return week_starting(this_monday, "this week (from " + day_label(this_monday) + ")");
        // Units are compared in the singular, so the word list has to hold "day" for "days". The
        // length check comes first because the unit is the third word.
        if ((last || first == "in") && i + 2 < words.list.size()) {
            auto count = number_word(second);
            const std::string& unit = words.list[i + 2];
            if (count && *count > 0) {
                if (unit == "day") return trailing_days(now_ms, *count, "the last " + std::to_string(*count) + " days");
                // Weeks here are runs of seven days ending today, not calendar weeks: 2 weeks are
                // the last 14 days.
                if (unit == "week") return trailing_days(now_ms, 7 * *count, "the last " + std::to_string(*count) + " weeks");
                if (unit == "month") {
                    // Covers whole months and leaves out the running one. For 3 months asked in
                    // May 2026, the span runs from 1 February to 1 May, and the previous one from
                    // 1 November 2025 to 1 February.
                    DatePeriod period = calendar_month(today.year, today.month - *count);
                    period.end_ms = utc_day_start_ms(today.year, today.month, 1);
                    period.label = "the last " + std::to_string(*count) + " full months";
                    period.previous_start_ms = utc_day_start_ms(today.year, today.month - 2 * *count, 1);
                    period.previous_end_ms = period.start_ms;
                    period.previous_label = "the " + std::to_string(*count) + " months before";
                    return period;
                }
            }
        }
    }
    if (words.has("yesterday")) return single_day(today_start - day_ms, "yesterday (" + day_label(today_start - day_ms) + ")", "the day before");
    if (words.has("today")) return single_day(today_start, "today (" + day_label(today_start) + ")", "yesterday");
    return std::nullopt;
}

std::optional<DatePeriod> named_month_or_year(const Words& words, std::int64_t now_ms) {
    Civil today = civil_from_ms(now_ms);
    for (std::size_t i = 0; i < words.list.size(); ++i) {
        for (int month = 1; month <= 12; ++month) {
            // "may" is also a verb: only "in may" or "may 2026" name the month.
            if (words.list[i] != month_names[month - 1]) continue;
            auto year = i + 1 < words.list.size() ? year_word(words.list[i + 1]) : std::nullopt;
            if (month == 5 && !year && (i == 0 || words.list[i - 1] != "in")) continue;
            // Without a year the month is the latest one already begun: in March 2026, "march"
            // means 2026 and "november" means 2025.
            int chosen = year ? *year : (month <= today.month ? today.year : today.year - 1);
            return calendar_month(chosen, month);
        }
    }
    // Reached when no month was named, so "november 2025" gives the month and a lone "2025" the
    // whole year.
    for (const std::string& word : words.list)
        if (auto year = year_word(word)) return calendar_year(*year);
    return std::nullopt;
}

}  // namespace

std::int64_t utc_day_start_ms(int year, int month, int day) { return days_from_civil(year, month, day) * day_ms; }

std::string month_key(std::int64_t at_ms) {
    Civil c = civil_from_ms(at_ms);
    return std::to_string(c.year) + "-" + two_digits(c.month);
}

std::string month_label(const std::string& key) {
    // Relies on the fixed layout of month_key with a four-digit year: for "2026-11", characters 5
    // and 6 hold the month and the first four the year.
    int month = std::stoi(key.substr(5, 2));
    return std::string(month_titles[static_cast<std::size_t>(month - 1)]) + " " + key.substr(0, 4);
}

std::optional<DatePeriod> period_named_in(const Words& words, std::int64_t now_ms) {
    if (auto period = relative_span(words, now_ms)) return period;
    return named_month_or_year(words, now_ms);
}

}  // namespace halvex
