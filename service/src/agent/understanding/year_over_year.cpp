#include "agent/understanding/year_over_year.h"

#include <cctype>

namespace halvex {

namespace {

std::int64_t year_before(std::int64_t at_ms) {
    Civil day = civil_from_ms(at_ms);
    std::int64_t time_of_day = at_ms - utc_day_start_ms(day.year, day.month, day.day);
    return utc_day_start_ms(day.year - 1, day.month, day.day) + time_of_day;
}

}  // namespace

DatePeriod same_span_year_before(const DatePeriod& period) {
    DatePeriod earlier;
    earlier.start_ms = year_before(period.start_ms);
    earlier.end_ms = year_before(period.end_ms);
    // "this month" ends now; the same month a year earlier is the whole month ("March 2025"), as the
    // label says. Months, quarters and years so far start on the first of a month and end mid-day.
    Civil first = civil_from_ms(period.start_ms);
    bool to_date = period.end_ms % one_day_ms != 0 && first.day == 1 && period.start_ms % one_day_ms == 0 &&
                   period.label.find("to date") == std::string::npos;
    if (to_date) {
        int months = period.label.rfind("Q", 0) == 0 ? 3 : period.label.size() == 4 ? 12 : 1;
        earlier.end_ms = utc_day_start_ms(first.year - 1, first.month + months, 1);
    }
    earlier.previous_start_ms = year_before(period.previous_start_ms);
    earlier.previous_end_ms = year_before(period.previous_end_ms);
    earlier.previous_label = "the span before";
    // A label naming its years ("March 2026", "Q1 2026", "January 2026 to February 2026") names the
    // years before; any other ("the last 30 days") is said as its days.
    Civil start = civil_from_ms(period.start_ms), end = civil_from_ms(period.end_ms - 1);
    earlier.label = period.label;
    bool named = false;
    for (int year = start.year; year <= end.year; ++year)
        for (std::size_t at = earlier.label.find(std::to_string(year)); at != std::string::npos;
             at = earlier.label.find(std::to_string(year), at + 4)) {
            earlier.label.replace(at, 4, std::to_string(year - 1));
            named = true;
        }
    if (!named) earlier.label = day_label(earlier.start_ms) + " to " + day_label(earlier.end_ms - one_day_ms);
    return earlier;
}

std::string bucket_year_before(const std::string& label) {
    if (label.size() < 4) return "";
    for (std::size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(label[i]))) return "";
    return std::to_string(std::stoi(label.substr(0, 4)) - 1) + label.substr(4);
}

}  // namespace halvex
