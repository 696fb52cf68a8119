/*
 * Turns time expressions in a tokenised question into millisecond spans with an exclusive end, a
 * label and an earlier span to compare with. find_periods scans from left to right and asks
 * point_at for a span at a token, which tries relative wording before calendar names. A month,
 * quarter or half without a year comes back as a Point that can be rebuilt, and infer_year or
 * joined then settles its year. Tokens that become part of a period are marked as used, so they
 * are not read twice. Several sums pass month numbers outside 1 to 12 and rely on the date helpers
 * to carry them into the neighbouring year.
 */
#include "agent/understanding/period_parser.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

namespace halvex {

namespace {

constexpr std::int64_t day = one_day_ms;

const std::array<const char*, 12> month_words = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
const std::array<const char*, 12> month_abbreviations = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
// Words after which a number is an amount, not a year ("over 2000").
const std::set<std::string> amount_leads = {"over", "above", "than", "under", "below", "least", "most", ">", "<", ">=", "<=", "=", "exceeding",
                                            "to", "and", "between", "of", "top", "bottom", "first", "last"};
const std::set<std::string> recent_words = {"last", "previous", "past", "prior"};
const std::set<std::string> current_words = {"this", "current"};

// A span named at one place of the question; `make` rebuilds it for another year when it named none.
struct Point {
    DatePeriod span;
    // Tokens covered, counted from the point's first token.
    std::size_t length = 1;
    // Also true for relative spans and full dates, which infer_year must leave alone.
    bool has_year = false;
    // Empty when the span is fixed; otherwise it gives the same month, quarter or half in the year
    // passed.
    std::function<DatePeriod(int)> make;
};

std::optional<int> year_at(const QuestionText& text, std::size_t at) {
    if (at >= text.size() || text.tokens[at].used) return std::nullopt;
    const std::string& raw = text.tokens[at].raw;
    // Testing for exactly four digits first means stoi below can neither fail nor overflow.
    if (raw.size() != 4 || raw.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int year = std::stoi(raw);
    return year >= 1970 && year <= 2200 ? std::optional<int>(year) : std::nullopt;
}

std::optional<int> month_at(const QuestionText& text, std::size_t at) {
    const std::string& w = text.word(at);
    // "mar" is not accepted as a short form, while "may" still matches as a full month name and is
    // checked again in calendar_point.
    for (int month = 1; month <= 12; ++month)
        if (w == month_words[month - 1] || (w == month_abbreviations[month - 1] && w != "mar" && w != "may") ||
            (month == 9 && w == "sept"))
            return month;
    return std::nullopt;
}

std::optional<int> ordinal(const std::string& w) {
    static const std::array<std::pair<const char*, int>, 8> words = {
        {{"first", 1}, {"1st", 1}, {"second", 2}, {"2nd", 2}, {"third", 3}, {"3rd", 3}, {"fourth", 4}, {"4th", 4}}};
    for (const auto& [name, value] : words)
        if (w == name) return value;
    return std::nullopt;
}

// Month arithmetic crosses the year end here. For H2 the end is month 13, which is January of the
// next year; for H1 the previous start is month -5, which is July of the year before.
DatePeriod half_year(int year, int half) {
    DatePeriod first = calendar_quarter(year, half * 2 - 1);
    DatePeriod period;
    period.start_ms = first.start_ms;
    period.end_ms = utc_day_start_ms(year, half * 6 + 1, 1);
    period.label = "H" + std::to_string(half) + " " + std::to_string(year);
    period.previous_start_ms = utc_day_start_ms(year, half * 6 - 11, 1);
    period.previous_end_ms = period.start_ms;
    period.previous_label = half == 1 ? "H2 " + std::to_string(year - 1) : "H1 " + std::to_string(year);
    return period;
}

// A year written after the span ("2025", "of 2025", "in 2025"); adds its length to `point`.
void take_year(const QuestionText& text, std::size_t after, Point& point) {
    std::size_t at = after;
    // The preposition is stepped over only when a year follows, so in "Q2 in Paris" the "in" stays
    // free for other readings.
    if ((text.word(at) == "of" || text.word(at) == "in") && year_at(text, at + 1)) ++at;
    if (auto year = year_at(text, at)) {
        point.span = point.make(*year);
        point.has_year = true;
        // `after - point.length` is the point's first token. "march of 2025" starting at token 3
        // has after = 4 and at = 5, so the length becomes 3.
        point.length = at + 1 - (after - point.length);
    }
}

// Month, quarter or half named without a year: the occurrence nearest to the anchor's period (the
// anchor's own year on a tie), else the latest one that has begun by the data's last date or now.
void infer_year(Point& point, std::int64_t now_ms, const YearAnchor& anchor) {
    if (point.has_year || !point.make) return;
    if (anchor.near_ms) {
        int year = civil_from_ms(*anchor.near_ms).year;
        std::int64_t best_distance = 0;
        // The anchor's own year comes first and a later candidate must be strictly nearer, which
        // is what settles a tie. With an anchor of 1 January 2025, "December" is 334 days away in
        // 2025 but 31 in 2024, so 2024 wins.
        for (int candidate : {year, year - 1, year + 1}) {
            DatePeriod span = point.make(candidate);
            std::int64_t distance = span.start_ms > *anchor.near_ms ? span.start_ms - *anchor.near_ms : *anchor.near_ms - span.start_ms;
            if (candidate == year || distance < best_distance) point.span = span, best_distance = distance;
        }
        return;
    }
    // Dates in the data may lie in the future, so the reference point is capped at now.
    std::int64_t by = anchor.latest_ms ? std::min(*anchor.latest_ms, now_ms) : now_ms;
    int year = civil_from_ms(by).year;
    point.span = point.make(year);
    // With a reference point of 10 February 2026, "March" would begin later in 2026 and becomes
    // March 2025, while "February" stays in 2026.
    if (point.span.start_ms > by) point.span = point.make(year - 1);
}

std::optional<Point> calendar_point(const QuestionText& text, std::size_t at) {
    const std::string& w = text.word(at);
    Point point;
    if (auto month = month_at(text, at)) {
        // "may" is also a verb: it names the month only next to a year or after a preposition.
        bool may_verb = *month == 5 && !year_at(text, at + 1) &&
                        !std::set<std::string>{"in", "of", "since", "from", "between", "and", "to", "until", "for", "during"}.count(text.word(at - 1));
        if (may_verb) return std::nullopt;
        point.make = [m = *month](int year) { return calendar_month(year, m); };
    } else if (w.size() == 2 && (w[0] == 'q' || w[0] == 'h') && w[1] >= '1' && w[1] <= (w[0] == 'q' ? '4' : '2')) {
        int n = w[1] - '0';
        point.make = w[0] == 'q' ? std::function<DatePeriod(int)>([n](int year) { return calendar_quarter(year, n); })
                                 : std::function<DatePeriod(int)>([n](int year) { return half_year(year, n); });
    } else if (auto n = ordinal(w); n && (text.word(at + 1) == "quarter" || (text.word(at + 1) == "half" && *n <= 2))) {
        bool quarter = text.word(at + 1) == "quarter";
        point.length = 2;
        point.make = quarter ? std::function<DatePeriod(int)>([n = *n](int year) { return calendar_quarter(year, n); })
                             : std::function<DatePeriod(int)>([n = *n](int year) { return half_year(year, n); });
    } else if (auto year = year_at(text, at); year && !amount_leads.count(text.word(at - 1))) {
        point.span = calendar_year(*year);
        point.has_year = true;
        return point;
    } else {
        const std::string& raw = at < text.size() ? text.tokens[at].raw : w;
        if (raw.size() == 10 && raw[4] == '-' && raw[7] == '-') {
            int y = std::stoi(raw.substr(0, 4)), m = std::stoi(raw.substr(5, 2)), d = std::stoi(raw.substr(8, 2));
            std::int64_t start = utc_day_start_ms(y, m, d);
            // The day must survive the conversion, which rejects 30 February because it rolls into
            // March. The month needs its own test: month 13 would roll into January with the day
            // unchanged.
            if (m < 1 || m > 12 || d < 1 || civil_from_ms(start).day != d) return std::nullopt;
            point.span = single_day(start, raw, "the day before");
            point.has_year = true;
            return point;
        }
        return std::nullopt;
    }
    // A provisional span for 1970, replaced once take_year, infer_year or joined knows the year.
    // Code that uses a Point with has_year false must settle it first.
    point.span = point.make(civil_from_ms(0).year);
    take_year(text, at + point.length, point);
    return point;
}

std::optional<Point> relative_point(const QuestionText& text, std::size_t at, std::int64_t now_ms) {
    Civil today = civil_from_ms(now_ms);
    std::int64_t today_start = utc_day_start_ms(today.year, today.month, today.day);
    int quarter = (today.month - 1) / 3 + 1;
    const std::string& first = text.word(at);
    const std::string& second = text.word(at + 1);
    Point point;
    point.has_year = true;
    point.length = 2;
    bool recent = recent_words.count(first) > 0, current = current_words.count(first) > 0;
    if ((recent || current) && (second == "month" || second == "year" || second == "quarter" || second == "week")) {
        if (second == "month") point.span = calendar_month(today.year, today.month - (recent ? 1 : 0));
        if (second == "year") point.span = calendar_year(today.year - (recent ? 1 : 0));
        if (second == "quarter") point.span = calendar_quarter(today.year, quarter - (recent ? 1 : 0));
        if (second == "week") {
            std::int64_t monday = monday_of(now_ms) - (recent ? 7 * day : 0);
            point.span = week_starting(monday, recent ? "the week of " + day_label(monday) : "this week (from " + day_label(monday) + ")");
        }
        // "This month" and "this year" stop at the present; the added millisecond keeps now itself
        // inside the exclusive end. Quarters and weeks keep the span they were built with.
        if (current && second != "quarter" && second != "week") point.span.end_ms = now_ms + 1;
        return point;
    }
    if ((recent || first == "in") && text.number(at + 1)) {
        double count = *text.number(at + 1);
        const std::string& unit = text.word(at + 2);
        // The range is tested before the cast, so the conversion to int stays in bounds; fractions
        // such as 2.5 are turned down.
        if (count < 1 || count > 5000 || count != static_cast<int>(count)) return std::nullopt;
        int n = static_cast<int>(count);
        point.length = 3;
        std::string label = "the last " + std::to_string(n) + " ";
        if (unit == "day") point.span = trailing_days(now_ms, n, label + "days");
        else if (unit == "week") point.span = trailing_days(now_ms, 7LL * n, label + "weeks");
        else if (unit == "month" || unit == "quarter" || unit == "year") {
            // Counts back over complete units, leaving out the one in progress. On 15 May 2026
            // "last 3 months" has first_month 5, so it runs from 1 February to 1 May, and the
            // previous span starts at month -1, 1 November 2025. For "last 2 quarters" first_month
            // is 4 and months is 6, giving 1 October 2025 to 1 April 2026.
            int months = unit == "month" ? n : unit == "quarter" ? 3 * n : 12 * n;
            int first_month = unit == "year" ? 1 : unit == "quarter" ? (quarter - 1) * 3 + 1 : today.month;
            DatePeriod& p = point.span;
            p.end_ms = utc_day_start_ms(today.year, first_month, 1);
            p.start_ms = utc_day_start_ms(today.year, first_month - months, 1);
            p.label = label + "full " + unit + "s";
            p.previous_end_ms = p.start_ms;
            p.previous_start_ms = utc_day_start_ms(today.year, first_month - 2 * months, 1);
            p.previous_label = "the " + std::to_string(n) + " " + unit + "s before";
        } else
            return std::nullopt;
        return point;
    }
    if (first == "ytd" || (first == "year" && second == "to" && text.word(at + 2) == "date")) {
        point.length = first == "ytd" ? 1 : 3;
        point.span = calendar_year(today.year);
        point.span.end_ms = now_ms + 1;
        point.span.label = "year to date (" + std::to_string(today.year) + ")";
        // Ends last year's span at the same date and time of day: at 10:00 on 15 May 2026 it ends
        // one millisecond after 10:00 on 15 May 2025.
        point.span.previous_end_ms = utc_day_start_ms(today.year - 1, today.month, today.day) + (now_ms - today_start) + 1;
        point.span.previous_label = "the same span of " + std::to_string(today.year - 1);
        return point;
    }
    if (first == "mtd" || (first == "month" && second == "to" && text.word(at + 2) == "date")) {
        point.length = first == "mtd" ? 1 : 3;
        point.span = calendar_month(today.year, today.month);
        point.span.end_ms = now_ms + 1;
        return point;
    }
    point.length = 1;
    if (first == "yesterday") point.span = single_day(today_start - day, "yesterday (" + day_label(today_start - day) + ")", "the day before");
    else if (first == "today") point.span = single_day(today_start, "today (" + day_label(today_start) + ")", "yesterday");
    else return std::nullopt;
    return point;
}

std::optional<Point> point_at(const QuestionText& text, std::size_t at, std::int64_t now_ms) {
    if (at >= text.size() || text.tokens[at].used) return std::nullopt;
    if (auto point = relative_point(text, at, now_ms)) return point;
    return calendar_point(text, at);
}

// Joins two points into one span from the start of the first to the end of the second.
DatePeriod joined(Point from, Point to, std::int64_t now_ms, const YearAnchor& anchor) {
    // The end is settled first because a start without a year takes its year from it. "November to
    // February" ending in February 2026 would start in November 2026, after the end, so the start
    // moves to 2025.
    infer_year(to, now_ms, anchor);
    if (!from.has_year && from.make) {
        int year = civil_from_ms(to.span.start_ms).year;
        from.span = from.make(year);
        if (from.span.start_ms > to.span.start_ms) from.span = from.make(year - 1);
    }
    DatePeriod period;
    period.start_ms = from.span.start_ms;
    // For a range named backwards, the end does not fall before the end of the starting point's
    // own span.
    period.end_ms = std::max(to.span.end_ms, from.span.end_ms);
    period.label = from.span.label + " to " + to.span.label;
    Civil a = civil_from_ms(period.start_ms), b = civil_from_ms(period.end_ms);
    // Bounds on the first of a month are compared by calendar months, as their lengths in days
    // differ: 1 April to 1 July is 3 months, so the previous span starts on 1 January.
    if (a.day == 1 && b.day == 1) {
        int months = (b.year - a.year) * 12 + b.month - a.month;
        period.previous_start_ms = utc_day_start_ms(a.year, a.month - months, 1);
        period.previous_label = "the " + std::to_string(months) + " months before";
    } else {
        // Steps back by the span's own length: from the 10th to the 13th, the previous span starts
        // on the 7th.
        period.previous_start_ms = 2 * period.start_ms - period.end_ms;
        period.previous_label = "the " + std::to_string((period.end_ms - period.start_ms) / day) + " days before";
    }
    period.previous_end_ms = period.start_ms;
    return period;
}

}  // namespace

YearAnchor year_anchor(const DatasetSource& source, const std::optional<DatePeriod>& kept) {
    YearAnchor anchor;
    // 366 days admits a leap year. A longer kept period, such as "before 2026" with its start in
    // 1900, would pull a month to the wrong end of the span.
    if (kept && kept->end_ms - kept->start_ms <= 366 * day) {
        anchor.near_ms = kept->start_ms;
        return anchor;
    }
    for (std::size_t column = 0; column < source.column_kinds.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::date) continue;
        for (const auto& row : source.rows) {
            // A cell's kind can differ from its column's, so both are checked. The latest date is
            // taken across the date columns together; with none, latest_ms stays empty and
            // infer_year falls back to now.
            const DatasetValue& value = row[column];
            if (value.kind == DatasetValue::Kind::date && (!anchor.latest_ms || value.date_ms > *anchor.latest_ms)) anchor.latest_ms = value.date_ms;
        }
    }
    return anchor;
}

std::vector<NamedPeriod> find_periods(QuestionText& text, std::int64_t now_ms, const YearAnchor& anchor) {
    std::vector<NamedPeriod> found;
    Civil today = civil_from_ms(now_ms);
    std::int64_t end_of_today = utc_day_start_ms(today.year, today.month, today.day + 1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.tokens[at].used) continue;
        const std::string& w = text.word(at);
        bool range_lead = w == "between" || w == "from";
        std::size_t start = range_lead ? at + 1 : at;
        if (range_lead && text.word(start) == "the") ++start;
        auto first = point_at(text, start, now_ms);
        if (range_lead && !first) continue;
        if (first) {
            std::size_t link = start + first->length;
            const std::string& joiner = text.word(link);
            // "and" joins only after "between", so "March and April" yields two periods that can
            // be compared, while "between March and April" yields one.
            bool joins = joiner == "to" || joiner == "until" || joiner == "till" || joiner == "through" || (w == "between" && joiner == "and");
            std::size_t second_at = link + 1 + (text.word(link + 1) == "the" ? 1 : 0);
            std::optional<Point> second = joins ? point_at(text, second_at, now_ms) : std::nullopt;
            if (second) {
                found.push_back({joined(*first, *second, now_ms, anchor), at});
                text.use(at, second_at + second->length - at);
                continue;
            }
            infer_year(*first, now_ms, anchor);
            DatePeriod period = first->span;
            // "from March" with no end runs through today, whereas "between" with no second point
            // keeps just the first span.
            if (w == "from") {
                DatePeriod open = period;
                open.end_ms = end_of_today;
                open.label = "since " + period.label;
                open.previous_start_ms = 2 * open.start_ms - open.end_ms;
                open.previous_end_ms = open.start_ms;
                open.previous_label = "the same length of time before";
                period = open;
            }
            found.push_back({period, at});
            text.use(at, start + first->length - at);
            continue;
        }
        if (w == "since" || w == "after" || w == "before" || w == "until") {
            auto point = point_at(text, at + 1, now_ms);
            // Without a date after it the word stays unused, leaving "before" or "after" to other
            // readings.
            if (!point) continue;
            infer_year(*point, now_ms, anchor);
            DatePeriod period;
            if (w == "before" || w == "until") {
                // 1900 serves as the start of a span that has no beginning.
                period.start_ms = utc_day_start_ms(1900, 1, 1);
                // "before March" stops where March starts; "until March" includes the whole month.
                period.end_ms = w == "before" ? point->span.start_ms : point->span.end_ms;
                period.label = w + " " + point->span.label;
            } else {
                // "since March" starts on 1 March, "after March" on 1 April.
                period.start_ms = w == "since" ? point->span.start_ms : point->span.end_ms;
                period.end_ms = end_of_today;
                period.label = w + " " + point->span.label;
            }
            period.previous_start_ms = 2 * period.start_ms - period.end_ms;
            period.previous_end_ms = period.start_ms;
            period.previous_label = "the same length of time before";
            found.push_back({period, at});
            text.use(at, 1 + point->length);
        }
    }
    return found;
}

}  // namespace halvex
