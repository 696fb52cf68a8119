#include "agent/understanding/query_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "agent/execution/column_profile.h"
#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/learned_words.h"
#include "agent/understanding/lexicon.h"
#include "agent/understanding/period_parser.h"
#include "agent/understanding/question_words.h"
#include "agent/understanding/ratio_reader.h"
#include "agent/understanding/spelling.h"
#include "agent/understanding/superlative_words.h"
#include "agent/understanding/unit_reader.h"
#include "agent/understanding/year_over_year.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

// Words that carry no meaning of their own in a question about records.
const std::set<std::string> filler_words = {
    "a", "an", "the", "of", "in", "on", "at", "for", "to", "from", "with", "and", "or", "by", "per", "is", "are", "wa", "were", "be", "been",
    "do", "doe", "did", "done", "have", "ha", "had", "we", "i", "you", "our", "my", "me", "us", "it", "its", "that", "which", "what", "whats",
    "who", "how", "there", "their", "this", "these", "those", "s", "t", "please", "show", "tell", "give", "list", "get", "find", "see",
    "can", "could", "would", "will", "shall", "should", "much", "many", "all", "any", "some", "each", "every", "where", "when", "whose",
    "value", "figure", "number", "get", "got", "make", "made", "so", "far", "overall", "altogether", "in", "into", "out", "about",
    "record", "row", "entry", "data", "dataset", "has", "having", "else", "just", "only", "now", "then", "also", "what", "was", "total",
    "let", "know", "want", "like", "need", "see", "look", "up", "come", "came", "generated", "bring", "brought", "exist", "existed", "state",
    "one", "same", "instead", "but", "it", "they", "them", "current", "currently", "stored", "recorded", "placed", "received", "logged",
    "happened", "took", "take", "sold", "compare", "compared", "versus", "vs", "against", "change", "changed", "give", "provide",
    "breakdown", "broken", "down", "split", "across", "between", "during", "within", "whole", "entire", "exactly", "whose", "than",
    "file", "here", "handled", "assigned", "named", "called", "owned", "managed", "processed", "served", "belonging", "belong", "came", "sold", "bought",
};

const std::set<std::string> amount_words = {"revenue", "sale", "turnover", "income", "spend", "spent", "spending", "earning", "earned", "takings"};
const std::set<std::string> negation_words = {"not", "excluding", "exclude", "without", "except", "non", "other", "apart", "no", "never", "t", "outside"};
const std::set<std::string> drop_words = {"drop", "dropped", "fall", "fell", "fallen", "decline", "declined", "decrease", "decreased", "down",
                                          "lower", "shrink", "shrank", "worse", "slump", "slumped", "dip", "dipped"};
const std::set<std::string> rise_words = {"rise", "rose", "risen", "increase", "increased", "grow", "grew", "grown", "up", "higher", "jump",
                                          "jumped", "climb", "climbed", "better", "spike", "spiked", "surge", "surged"};

// English's dimension adjectives, by the end of their scale: the superlative of a low one ranks from
// the smallest value ("youngest" is the lowest age, "cheapest" the lowest price).
const std::set<std::string> low_dimension_adjectives = {"young", "new", "cheap", "inexpensive", "short", "small", "little", "low",
                                                        "light", "slow", "early", "near", "narrow", "thin", "shallow", "brief"};
const std::set<std::string> high_dimension_adjectives = {"old", "long", "big", "large", "high", "expensive", "costly", "heavy",
                                                         "fast", "late", "far", "wide", "thick", "deep", "great"};

std::string joined(const std::vector<std::string>& parts, const std::string& last_joiner) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? last_joiner : ", ") + parts[i];
    return text;
}

// The span just before `period`, with its own previous span, for "and the month before?".
DatePeriod span_before(const DatePeriod& period) {
    DatePeriod before;
    before.start_ms = period.previous_start_ms;
    before.end_ms = period.previous_end_ms;
    Civil a = civil_from_ms(before.start_ms), b = civil_from_ms(before.end_ms);
    if (a.day == 1 && b.day == 1 && before.end_ms - before.start_ms > 27 * one_day_ms) {
        int months = (b.year - a.year) * 12 + b.month - a.month;
        before.previous_start_ms = utc_day_start_ms(a.year, a.month - months, 1);
        if (months == 1) before.label = month_label(month_key(before.start_ms));
        else if (months == 3 && (a.month - 1) % 3 == 0) before.label = "Q" + std::to_string((a.month - 1) / 3 + 1) + " " + std::to_string(a.year);
        else if (months == 12 && a.month == 1) before.label = std::to_string(a.year);
    } else {
        before.previous_start_ms = 2 * before.start_ms - before.end_ms;
    }
    if (before.label.empty()) before.label = day_label(before.start_ms) + " to " + day_label(before.end_ms - one_day_ms);
    before.previous_end_ms = before.start_ms;
    before.previous_label = "the span before";
    return before;
}

class Parser {
public:
    Parser(QuestionText& text, const ColumnVocabulary& vocabulary, std::int64_t now_ms, std::optional<AnalystQuery> base)
        : t(text), v(vocabulary), now(now_ms), follow_up(base.has_value()) {
        q = base ? *base : AnalystQuery{};
        q.dataset = v.source().name;
        if (follow_up) q.explain_change = false, q.expected_direction = 0;
        kept_filters = q.filters.size();
    }

    // Whether the question names what to compute ("how many", "total", "average", a ranking).
    bool names_a_measure() const { return measure_named || q.group_column || q.grain != TimeGrain::none; }

    ParsedQuestion run() {
        ParsedQuestion result;
        result.source = &v.source();
        read_periods();
        read_why_and_compare();
        read_ratio_shape();
        read_grouping();
        read_measure();
        settle_ranked_people();
        read_filters();
        return_to_restated_records();
        read_bare_measure();
        read_units();
        read_source_words();
        read_same_again();
        settle_shapes();
        settle_dates();
        if (!ask && problem.empty()) check_leftovers(result);
        result.clarification = ask;
        result.problem = problem;
        result.names_a_measure = names_a_measure();
        if (!ask && problem.empty() && result.unused_words.empty()) result.query = q;
        return result;
    }

private:
    QuestionText& t;
    const ColumnVocabulary& v;
    std::int64_t now;
    bool follow_up;
    AnalystQuery q;
    bool measure_named = false;
    std::size_t kept_filters = 0;  // the first filters of `q` came from the query a follow-up changes
    bool restated = false;         // a follow-up named again a condition the kept query holds
    std::optional<Clarification> ask;
    std::string problem;
    std::vector<std::size_t> named_dates;  // date columns the question names
    bool per_named = false;                // this question asks for a ratio
    bool grouped_by_each = false;          // the grouping came from "each X" / "per X", so a ranking ranks within it
    bool unit_named_here = false;          // the measure's unit came from this question ("how many kilometres")
    bool lists_values = false;             // "which projects ...": the values of a column, counted unless a measure is named
    bool ranks_people = false;             // "who has the highest rate": the people column, ranked by the extreme after it

    bool is(std::size_t at, std::initializer_list<const char*> words) const {
        for (const char* w : words)
            if (at < t.size() && !t.tokens[at].used && t.word(at) == w) return true;
        return false;
    }
    bool is_word(std::size_t at, const char* word) const { return at < t.size() && t.word(at) == word; }
    std::string column_name(std::size_t column) const { return readable_column(v.source().columns[column]); }

    // Asks which of several columns a word meant; each option is the question with the word replaced.
    void ask_columns(const std::vector<Mention>& mentions, const std::string& what) {
        Clarification clarification;
        clarification.question = "Which " + what + " do you mean: " +
                                 joined([&] {
                                     std::vector<std::string> names;
                                     for (const Mention& m : mentions) names.push_back(column_name(m.column));
                                     return names;
                                 }(), " or ") + "?";
        for (const Mention& m : mentions) clarification.options.push_back(t.rewritten(m.at, m.length, column_name(m.column)));
        ask = clarification;
    }

    // A follow-up's condition on a column replaces the kept query's conditions on that column
    // ("what about the South?" after "... in the North"); a condition on a new column is added.
    void add_filter(QueryFilter filter) {
        for (std::size_t i = kept_filters; i-- > 0;) {
            if (q.filters[i].column != filter.column) continue;
            restated = restated || (q.filters[i].op == filter.op && q.filters[i].values == filter.values && q.filters[i].numbers == filter.numbers);
            q.filters.erase(q.filters.begin() + static_cast<std::ptrdiff_t>(i));
            --kept_filters;
        }
        q.filters.push_back(std::move(filter));
    }

    // "and the average for Chen's tickets?" after "how many of them are urgent?": a follow-up that names
    // the records again with a condition the conversation already holds means all of those records, so
    // the conditions added to them since are left out.
    void return_to_restated_records() {
        if (!follow_up || !restated) return;
        bool names_records = false;
        for (std::size_t at = 0; at < t.size(); ++at) names_records = names_records || t.word(at) == v.noun();
        if (!names_records) return;
        q.filters.erase(q.filters.begin(), q.filters.begin() + static_cast<std::ptrdiff_t>(kept_filters));
        kept_filters = 0;
    }

    // "the same month last year", "a year ago", "year over year", "year-on-year", "yoy".
    bool read_year_over_year() {
        for (std::size_t at = 0; at < t.size(); ++at) {
            std::size_t length = 0;
            if (is(at, {"year"}) && is(at + 1, {"over", "on"}) && is(at + 2, {"year"})) length = 3;
            else if (is(at, {"yoy"})) length = 1;
            else if (is(at, {"same"}) && is(at + 1, {"day", "week", "month", "quarter", "period", "time", "span"})) {
                std::size_t next = at + 2;
                if (is(next, {"of"})) ++next;
                if (is(next, {"last", "previous", "prior"}) && is(next + 1, {"year"})) length = next + 2 - at;
                else if (is(next, {"a"}) && is(next + 1, {"year"}) && is(next + 2, {"ago", "earlier", "before"})) length = next + 3 - at;
                else if (is(next, {"the"}) && ((is(next + 1, {"year"}) && is(next + 2, {"before"})) || (is(next + 1, {"previous", "prior"}) && is(next + 2, {"year"}))))
                    length = next + 3 - at;
                if (length && is(at - 1, {"the"})) --at, ++length;
            } else if (is(at, {"a"}) && is(at + 1, {"year"}) && is(at + 2, {"ago", "earlier"})) {
                length = 3;
            }
            if (!length) continue;
            t.use(at, length);
            return true;
        }
        return false;
    }

    void read_periods() {
        bool year_over_year = read_year_over_year();
        std::vector<NamedPeriod> periods = find_periods(t, now, year_anchor(v.source(), follow_up ? q.period : std::nullopt));
        if (year_over_year) {
            q.year_over_year = true;
            q.compare = true;
            if (periods.size() > 1) problem = "I can set one period against the same period a year earlier; please name one period.";
            if (!periods.empty()) q.period = periods.front().period;
            q.compare_period.reset();
            return;
        }
        // "the month before", "the week before", "before that": the span before the kept one.
        for (std::size_t at = 0; at < t.size() && follow_up && q.period; ++at) {
            bool unit_before = is(at, {"week", "month", "quarter", "year", "day", "one", "period"}) && is(at + 1, {"before", "earlier", "prior"});
            bool that_before = is(at, {"before", "prior"}) && is(at + 1, {"that", "then"});
            bool previous_one = is(at, {"previous", "preceding"}) && is(at + 1, {"one", "period", "week", "month", "quarter", "year"});
            if (!unit_before && !that_before && !previous_one) continue;
            q.period = span_before(*q.period);
            q.compare_period.reset();
            t.use(at, 2);
            return;
        }
        if (periods.empty()) return;
        q.period = periods.front().period;
        q.compare_period.reset();
        if (periods.size() >= 2) {
            q.compare = true;
            q.compare_period = periods[1].period;
        }
        if (periods.size() > 2) problem = "I can compare two periods at a time; please name at most two.";
    }

    // "the change in percent", "percentage change", "by how many percent did it grow": with a change,
    // a percent says how the change is given, not a share ("percentage of orders" stays a share).
    void read_percent_of_change() {
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (!is(at, {"percentage", "percent", "%"}) || is(at + 1, {"of"}) || (at > 0 && t.number(at - 1))) continue;
            t.use(at);
            if (is(at - 1, {"in", "as"})) t.use(at - 1);
            else if (is(at - 1, {"a"}) && is(at - 2, {"in", "as"})) t.use(at - 2, 2);
        }
    }

    // Whether the word at `at` is a category value of the data on its own.
    bool names_whole_value(std::size_t at) const {
        for (const Mention& value : v.values_at(t, at))
            if (name_words(value.value) == std::vector<std::string>{t.word(at)}) return true;
        return false;
    }

    void read_why_and_compare() {
        bool change_named = false;
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t.tokens[at].used) continue;
            const std::string& w = t.word(at);
            if (names_whole_value(at)) continue;  // "the Growth plan", a status "Down": the data's value
            if (w == "why" || (w == "what" && is(at + 1, {"caused", "drove", "explain", "explains"}))) {
                q.explain_change = true;
                t.use(at, w == "why" ? 1 : 2);
            } else if (drop_words.count(w) || rise_words.count(w)) {
                if (w == "down" && (is(at - 1, {"broken", "break"}))) continue;
                if (w == "up" && is(at - 1, {"add", "sum", "made", "make", "come", "came", "show", "pick"})) continue;
                q.expected_direction = drop_words.count(w) ? -1 : 1;
                q.compare = true;
                change_named = true;
                if (is(at - 1, {"go", "gone", "went", "goes"})) t.use(at - 1);
                t.use(at);
            } else if (w == "compared" || w == "compare" || w == "vs" || w == "versus" || w == "against" || w == "change" ||
                       w == "changed" || w == "growth" || w == "difference") {
                q.compare = true;
                t.use(at);
                if (w != "compared" && w != "compare" && w != "vs" && w != "versus" && w != "against") change_named = true;
                if (is(at + 1, {"to", "with"})) t.use(at + 1);
                if (is(at + 1, {"previous", "prior"}) && is(at + 2, {"period", "one"})) t.use(at + 1, 2);
                if (is(at + 1, {"the"}) && is(at + 2, {"previous", "prior"}) && is(at + 3, {"period", "one"})) t.use(at + 1, 3);
            }
        }
        if (q.explain_change) q.compare = true;
        if (change_named) read_percent_of_change();
    }

    bool take_grain(std::size_t at) {
        static const std::vector<std::pair<const char*, TimeGrain>> grains = {
            {"day", TimeGrain::day}, {"week", TimeGrain::week}, {"month", TimeGrain::month}, {"quarter", TimeGrain::quarter}, {"year", TimeGrain::year},
            {"daily", TimeGrain::day}, {"weekly", TimeGrain::week}, {"monthly", TimeGrain::month}, {"quarterly", TimeGrain::quarter},
            {"yearly", TimeGrain::year}, {"annual", TimeGrain::year}, {"annually", TimeGrain::year}};
        for (const auto& [word, grain] : grains) {
            if (!is(at, {word})) continue;
            q.grain = grain;
            q.group_column.reset();
            t.use(at);
            return true;
        }
        return false;
    }

    bool take_group_column(std::size_t at) {
        auto columns = v.columns_at(t, at);
        columns.erase(std::remove_if(columns.begin(), columns.end(), [this](const Mention& m) {
                          return v.source().column_kinds[m.column] == Kind::number;
                      }), columns.end());
        if (columns.empty()) return false;
        if (columns.size() > 1) {
            ask_columns(columns, "column");
            return true;
        }
        if (v.source().column_kinds[columns[0].column] == Kind::date) {
            // a date column named like a time unit ("day", "week") is grouped by that unit, any other by month
            static const std::map<std::string, TimeGrain> units = {
                {"day", TimeGrain::day}, {"date", TimeGrain::day}, {"week", TimeGrain::week}, {"month", TimeGrain::month}, {"year", TimeGrain::year}};
            auto unit = units.find(lower_case(v.source().columns[columns[0].column]));
            q.grain = unit == units.end() ? TimeGrain::month : unit->second;
            q.date_column = columns[0].column;
            named_dates.push_back(columns[0].column);
        } else {
            q.group_column = columns[0].column;
            q.grain = TimeGrain::none;
        }
        t.use(at, columns[0].length);
        return true;
    }

    void read_ratio_shape() {
        if (ask || !problem.empty()) return;
        RatioReading ratio = read_ratio(t, v);
        if (ratio.ask) ask = ratio.ask;
        if (!ratio.problem.empty()) problem = ratio.problem;
        if (!ratio.divisor) return;
        q.per = ratio.divisor;
        per_named = true;
        if (ratio.numerator) {
            q.measure = Measure::sum;
            q.measure_column = ratio.numerator;
            q.scale = ratio.numerator_scale;
            q.unit = ratio.numerator_unit;
            measure_named = true;
        }
        if (ratio.counts_records) {
            q.measure = Measure::count;
            q.measure_column.reset();
            measure_named = true;
        }
    }

    // The question's own unit for its measure ("in hours"); a measure named anew drops a kept one's.
    void read_units() {
        if (ask || !problem.empty()) return;
        if (follow_up && measure_named && !per_named && !unit_named_here) q.scale = 1, q.unit.clear();
        MeasureUnit unit = read_measure_unit(t, v, q);
        if (unit.ask) ask = unit.ask;
        problem = unit.problem;
        if (problem.empty() && q.measure == Measure::range && (q.group_column || q.grain != TimeGrain::none || q.per || q.compare))
            problem = "I can give the range of one figure, its lowest and highest value; for groups or periods please ask for the lowest and the highest.";
    }

    // Shapes that only hold together: a ratio divides a count or a total; a ranking within groups
    // ranks a column's groups; year-over-year sets a period, or time buckets, against a year earlier.
    void settle_shapes() {
        if (ask || !problem.empty()) return;
        settle_value_comparison();
        if (follow_up && measure_named && !per_named) q.per.reset();
        if (q.per && q.per->measure == Measure::count && q.per->grain == TimeGrain::none && q.measure == Measure::count)
            problem = "Which figure should I divide by the number of " + v.noun() + "s? For example \"amount per " + v.noun() + "\".";
        if (q.per && q.measure != Measure::count && q.measure != Measure::sum && q.measure != Measure::count_distinct)
            problem = "I can divide a count or a total (\"revenue per order\"), not " + measure_name_in_words() + ".";
        bool ranks_records = q.measure == Measure::largest_record || q.measure == Measure::smallest_record;
        // "the 2 largest orders in each region": the grouping read before the records' ranking ranks within it
        if (ranks_records && q.group_column && grouped_by_each && !q.within_column) q.within_column = q.group_column, q.group_column.reset();
        if (q.within_column && ((!q.group_column && !ranks_records) || q.measure == Measure::percentile)) q.within_column.reset();
        if (q.within_column && q.within_column == q.group_column) problem = "I can't rank " + column_name(*q.group_column) + " within itself.";
        if (!q.year_over_year) return;
        if (q.grain == TimeGrain::none && !q.group_column && !q.period) q.grain = TimeGrain::year;
        if (q.grain == TimeGrain::day || q.grain == TimeGrain::week || q.group_column)
            problem = "I can set months, quarters or years against a year earlier, not " +
                      (q.group_column ? column_name(*q.group_column) + " groups" : grain_name(q.grain) + "s") + ".";
        else if (q.grain == TimeGrain::none) q.compare_period = same_span_year_before(*q.period);
    }

    // "compare signups on desktop and mobile", "desktop vs mobile": values of one column set side by
    // side are that column's groups, each with its own figure, not one period against the one before.
    void settle_value_comparison() {
        if (!q.compare || q.period || q.group_column || q.grain != TimeGrain::none || q.explain_change || q.expected_direction) return;
        for (std::size_t i = kept_filters; i < q.filters.size(); ++i) {
            QueryFilter& named = q.filters[i];
            if (named.op != FilterOp::equals && named.op != FilterOp::one_of) continue;
            // "desktop vs mobile" reads as two conditions on the same column: either value is meant
            for (std::size_t j = q.filters.size(); j-- > i + 1;) {
                const QueryFilter& more = q.filters[j];
                if (more.column != named.column || (more.op != FilterOp::equals && more.op != FilterOp::one_of)) continue;
                named.values.insert(named.values.end(), more.values.begin(), more.values.end());
                q.filters.erase(q.filters.begin() + static_cast<std::ptrdiff_t>(j));
            }
            if (named.values.size() < 2) continue;
            named.op = FilterOp::one_of;
            q.group_column = named.column;
            q.compare = false;
            return;
        }
    }

    std::string measure_name_in_words() const {
        switch (q.measure) {
            case Measure::average: return "an average";
            case Measure::minimum: return "a lowest value";
            case Measure::maximum: return "a highest value";
            case Measure::share: return "a share";
            case Measure::percentile: return "a percentile";
            default: return "a list of records";
        }
    }

    // "top 3 customers in each region": the ranked groups are ranked within each value of this column.
    bool take_within_column(std::size_t at) {
        auto columns = v.columns_at(t, at);
        columns.erase(std::remove_if(columns.begin(), columns.end(), [this](const Mention& m) {
                          return v.source().column_kinds[m.column] == Kind::number || v.source().column_kinds[m.column] == Kind::date;
                      }), columns.end());
        if (columns.empty()) return false;
        if (columns.size() > 1) {
            ask_columns(columns, "column should the ranking be within");
            return true;
        }
        q.within_column = columns[0].column;
        t.use(at, columns[0].length);
        return true;
    }

    void read_grouping() {
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t.tokens[at].used) continue;
            bool lead = is(at, {"by", "per", "each"}) || (is(at, {"for"}) && is(at + 1, {"each", "every"}));
            if (lead) {
                std::size_t next = at + (is(at, {"for"}) ? 2 : 1);
                bool each = is(at, {"each"}) || is(at + 1, {"each", "every"}) || is(next, {"each", "every"});
                if (is(next, {"the", "each", "every"})) ++next;
                // "top 2 clients by monthly fee": a numeric column after the lead is what the ranking
                // measures (read as the measure later), not a grouping or a calendar grain
                if (!v.columns_at(t, next, Kind::number).empty()) continue;
                // "top 3 customers in each region": a ranking of groups, within each value of another column
                bool ranks_records = q.measure == Measure::largest_record || q.measure == Measure::smallest_record;
                if (q.limit > 0 && (q.group_column || ranks_records) && !is(at, {"by"}) && take_within_column(next)) {
                    t.use(at, next - at);
                    if (is(at - 1, {"in", "within", "for"})) t.use(at - 1);
                    continue;
                }
                if (take_grain(next) || take_group_column(next)) {
                    grouped_by_each = each && q.group_column.has_value();
                    t.use(at, next - at);
                    if (is(at - 1, {"broken", "split"})) t.use(at - 1);
                    if (is(at - 2, {"broken"}) && is(at - 1, {"down"})) t.use(at - 2, 2);
                    if (is(at - 1, {"breakdown"})) t.use(at - 1);
                }
                continue;
            }
            if (is(at, {"daily", "weekly", "monthly", "quarterly", "yearly", "annual"})) {
                // "weekly hours", "monthly fee": the word begins a column's name, not a calendar grain
                auto named = v.columns_at(t, at);
                if (named.empty() || named.front().length < 2) take_grain(at);
            } else if (is(at, {"trend"}) || (is(at, {"over"}) && is(at + 1, {"time"}))) {
                if (q.grain == TimeGrain::none && !q.group_column) q.grain = TimeGrain::month;
                t.use(at, is(at, {"over"}) ? 2 : 1);
            } else if (at == 0 && is(at, {"who"})) {
                read_who(at);
            } else if (is(at, {"top", "bottom", "best", "worst"})) {
                read_ranking(at);
            } else if (is(at, {"which", "what"}) && (!v.columns_at(t, at + 1).empty() || is(at + 1, {"day", "week", "month", "quarter", "year"}))) {
                bool unit = v.columns_at(t, at + 1).empty();
                std::size_t after = at + 1 + (unit ? 1 : v.columns_at(t, at + 1).front().length);
                // "which region had the most orders", "what product sold the most", "which day had the most sessions"
                bool ranked = false;
                for (std::size_t look = after; look < after + 5 && look < t.size(); ++look)
                    if (is(look, {"most", "highest", "largest", "biggest", "best", "least", "lowest", "smallest", "fewest", "worst"})) {
                        bool low = is(look, {"least", "lowest", "smallest", "fewest", "worst"});
                        if (!(unit ? take_grain(at + 1) : take_group_column(at + 1))) break;
                        q.limit = 1;
                        q.ascending = low;
                        t.use(at);
                        t.use(look);
                        ranked = true;
                        break;
                    }
                if (!ranked && !unit) read_which_values(at);
            }
        }
    }

    // "who logged the most hours", "who has the highest hourly rate": the records' people, ranked. A
    // count or total after "most" is read as for "which"; the extreme of a column ("highest") is taken
    // within each person once the measure is read.
    void read_who(std::size_t at) {
        auto people = people_column();
        if (!people || q.group_column || q.grain != TimeGrain::none) return;
        for (std::size_t look = at + 1; look < at + 6 && look < t.size(); ++look) {
            bool amount = is(look, {"most", "least", "fewest"});
            if (!amount && !is(look, {"highest", "largest", "biggest", "lowest", "smallest"})) continue;
            q.group_column = *people;
            if (amount) {
                q.limit = 1;
                q.ascending = !is(look, {"most"});
                t.use(look);
            } else {
                ranks_people = true;
            }
            return;
        }
    }

    void settle_ranked_people() {
        if (!ranks_people || (q.measure != Measure::maximum && q.measure != Measure::minimum)) return;
        q.limit = 1;
        q.ascending = q.measure == Measure::minimum;
    }

    // The one text column that names people: its name a kind of person, its values names no dictionary
    // knows ("Julia Carvalho", not "Kessler Bank" of a client column). None when there is none or several.
    std::optional<std::size_t> people_column() const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon) return std::nullopt;
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < v.source().columns.size(); ++column) {
            if (v.source().column_kinds[column] != Kind::text) continue;
            auto words = name_words(readable_column(v.source().columns[column]));
            if (std::none_of(words.begin(), words.end(), [&](const std::string& word) { return lexicon->is_kind_of(word, "person"); })) continue;
            std::size_t names = 0, values = 0;
            for (const auto& [lower, spelt] : v.values_of(column)) {
                auto value_words = name_words(spelt);
                auto unknown = std::count_if(value_words.begin(), value_words.end(),
                                             [&](const std::string& word) { return lexicon->base_forms(word).empty(); });
                ++values;
                if (2 * static_cast<std::size_t>(unknown) > value_words.size()) ++names;
            }
            if (values == 0 || 2 * names <= values) continue;
            if (found) return std::nullopt;
            found = column;
        }
        return found;
    }

    // "which projects do we have for Northgate", "which job titles are there": the values of a text
    // column the question names by its own words, each with how many records hold it.
    void read_which_values(std::size_t at) {
        auto named = v.columns_at(t, at + 1, Kind::text);
        if (named.size() != 1 || named[0].link != WordLink::exact || q.group_column || q.grain != TimeGrain::none) return;
        if (!take_group_column(at + 1)) return;
        t.use(at);
        lists_values = true;
    }

    void read_ranking(std::size_t at) {
        bool low = is(at, {"bottom", "worst"});
        std::size_t next = at + 1;
        std::size_t n = 5;
        if (auto number = t.number(next); number && *number >= 1 && *number <= 100 && *number == static_cast<int>(*number)) {
            n = static_cast<std::size_t>(*number);
            ++next;
        }
        std::optional<std::size_t> each_column = grouped_by_each ? q.group_column : std::nullopt;
        if (v.lexicon() && superlative_at(t, next, *v.lexicon())) {
            // "top 3 most expensive items": the superlative ranks the records, the ranking says how many
            q.limit = n;
            t.use(at, next - at);
            return;
        }
        if (take_grain(next) || take_group_column(next)) {
            q.limit = n;
            q.ascending = low;
            t.use(at, next - at);
            if (each_column && q.group_column && q.group_column != each_column) q.within_column = each_column;
        } else if (is(next, {v.noun().c_str()}) || is(next, {"record", "row"})) {
            // "top 5 orders": the largest records
            q.measure = low ? Measure::smallest_record : Measure::largest_record;
            q.limit = n;
            measure_named = true;
            t.use(at, next - at + 1);
        }
    }

    // The numeric column named at or after `at` (skipping "the"), with its length; none otherwise.
    std::optional<Mention> numeric_at(std::size_t at) {
        if (is(at, {"the"})) ++at;
        auto columns = v.columns_at(t, at, Kind::number);
        if (columns.size() == 1) return columns[0];
        if (columns.size() > 1) ask_columns(columns, "column");
        if (at < t.size() && !t.tokens[at].used && amount_words.count(t.word(at)) && v.amount_column())
            return Mention{*v.amount_column(), at, 1, ""};
        return std::nullopt;
    }

    static bool takes_numbers(Measure measure) { return measure == Measure::sum || measure == Measure::average || measure == Measure::percentile; }

    // "the totals by category" over several numeric columns none named like an amount: asks which, each
    // option the question with the column after the measure's words; false when one column or none.
    bool ask_which_measured(std::size_t at, std::size_t lead_length) {
        std::vector<std::size_t> columns;
        for (std::size_t column = 0; column < v.source().columns.size(); ++column) {
            auto words = name_words(readable_column(v.source().columns[column]));
            if (v.source().column_kinds[column] == Kind::number && !words.empty() && words.back() != "id") columns.push_back(column);
        }
        if (columns.size() < 2) return false;
        std::string said;
        for (std::size_t i = at; i < at + lead_length && i < t.size(); ++i) said += (said.empty() ? "" : " ") + t.tokens[i].raw;
        Clarification clarification;
        clarification.question = "Which column do you mean: " + joined([&] {
            std::vector<std::string> names;
            for (std::size_t column : columns) names.push_back(column_name(column));
            return names;
        }(), " or ") + "?";
        for (std::size_t column : columns) clarification.options.push_back(t.rewritten(at, lead_length, said + " of " + column_name(column)));
        ask = clarification;
        return true;
    }

    void set_numeric_measure(Measure measure, std::size_t at, std::size_t lead_length) {
        std::size_t next = at + lead_length;
        if (is(next, {"of"})) ++next;
        // "average order amount": the source's own noun before the column
        if (is(next, {v.noun().c_str()}) && (!v.columns_at(t, next + 1, Kind::number).empty() || amount_words.count(t.word(next + 1)))) t.use(next++);
        std::optional<Mention> column = numeric_at(next);
        // "total Travel amount": the column named after a value that qualifies it
        for (std::size_t look = next; !column && !ask && look < next + 3 && look < t.size() && !v.values_at(t, look).empty(); ++look)
            column = numeric_at(look + v.values_at(t, look).front().length);
        // "how much do we spend on salaries": the one numeric column the question names further on
        if (!column && !ask && (measure == Measure::sum || measure == Measure::average))
            if (auto named = v.column_mentions(t, Kind::number); named.size() == 1 && named[0].at >= next) column = named[0];
        if (column) {
            q.measure_column = column->column;
            t.use(column->at, column->length);
        } else if (auto amount = v.amount_column(true); amount && takes_numbers(measure)) {
            q.measure_column = amount;
        } else if (bool measure_word = lead_length > 0; takes_numbers(measure) && measure_word && !ask && ask_which_measured(at, lead_length)) {
            // a measure word naming no column is asked about; "how much" has none, what it adds up comes later
        } else if (auto fallback = v.amount_column(); fallback && takes_numbers(measure)) {
            q.measure_column = fallback;
        } else if (!ask) {
            problem = v.source().name + " has no numeric column I could use for that.";
        }
        q.measure = measure;
        measure_named = true;
        t.use(at, next - at);
    }

    // "median", "90th percentile", "percentile 90", "p95", "upper quartile": which percentile, and how many words say it.
    std::optional<std::pair<double, std::size_t>> percentile_at(std::size_t at) const {
        if (is(at, {"median"})) return std::make_pair(50.0, std::size_t{1});
        if (is(at, {"upper", "lower"}) && is(at + 1, {"quartile"})) return std::make_pair(is(at, {"upper"}) ? 75.0 : 25.0, std::size_t{2});
        auto rank = [this](std::size_t i) -> std::optional<double> {
            if (i >= t.size() || t.tokens[i].used) return std::nullopt;
            std::string word = t.word(i);
            for (const char* suffix : {"th", "st", "nd", "rd"})
                if (word.size() > 2 && word.compare(word.size() - 2, 2, suffix) == 0) word.resize(word.size() - 2);
            if (word.size() > 1 && word[0] == 'p' && std::isdigit(static_cast<unsigned char>(word[1]))) word.erase(0, 1);
            if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }))
                return std::nullopt;
            double value = std::atof(word.c_str());
            if (value <= 0 || value >= 100) return std::nullopt;
            return value;
        };
        bool says_percentile = is(at + 1, {"percentile"}) || (is(at + 1, {"%"}) && is(at + 2, {"percentile"}));
        if (says_percentile && rank(at)) return std::make_pair(*rank(at), std::size_t{is(at + 1, {"%"}) ? 3u : 2u});
        if (is(at, {"percentile"}) && rank(at + 1)) return std::make_pair(*rank(at + 1), std::size_t{2});
        if (at < t.size() && !t.tokens[at].used && t.word(at).size() > 1 && t.word(at)[0] == 'p' && rank(at)) return std::make_pair(*rank(at), std::size_t{1});
        return std::nullopt;
    }

    void read_measure() {
        for (std::size_t at = 0; at < t.size() && !ask; ++at) {
            if (t.tokens[at].used) continue;
            if (is(at, {"how"}) && is(at + 1, {"many"})) {
                read_count(at, 2);
            } else if (is(at, {"number"}) && is(at + 1, {"of"})) {
                read_count(at, 2);
            } else if (is(at, {"count"})) {
                read_count(at, is(at + 1, {"of"}) ? 2 : 1);
            } else if (is(at, {"average", "mean", "avg", "typical"})) {
                set_numeric_measure(Measure::average, at, 1);
            } else if (auto percentile = percentile_at(at)) {
                q.percentile = percentile->first;
                set_numeric_measure(Measure::percentile, at, percentile->second);
            } else if (is(at, {"total"}) && is(at - 1, {"in"}) && at + 1 == t.size() && measure_named) {
                t.use(at - 1, 2);  // "how many tickets are there in total": closes the measure already named
            } else if (is(at, {"sum"}) || (is(at, {"total"}) && !is(at + 1, {"number"}))) {
                read_total(at);
            } else if (is(at, {"how"}) && adjective_measures_one_column(at + 1)) {
                set_numeric_measure(Measure::sum, at, 1);  // "how far did Amelie drive", "how heavy is the cargo"
            } else if (is(at, {"how"}) && is(at + 1, {"much"})) {
                t.use(at, 2);
                if (!measure_named) set_numeric_measure(Measure::sum, at + 2, 0);
            } else if (is(at, {"range"}) && v.columns_at(t, at, Kind::number).empty() && !t.number(at + 1)) {
                read_range(at);
            } else if (is(at, {"share", "percentage", "percent", "proportion", "fraction", "%"})) {
                read_share(at);
            } else if (read_superlative(at)) {
                continue;
            } else if (is(at, {"maximum", "max", "highest", "largest", "biggest", "minimum", "min", "lowest", "smallest", "cheapest"})) {
                read_extreme(at);
            } else if (read_first_or_last(at)) {
                continue;
            } else if ((is(at, {"most"}) && is(at + 1, {"recent"})) || is(at, {"latest", "newest", "recent", "last"})) {
                read_latest(at);
            } else if (is(at, {"distinct", "different", "unique"})) {
                read_count(at, 0);
            } else if (amount_words.count(t.word(at)) && v.amount_column() && v.values_at(t, at).empty() &&
                       (!measure_named || (q.measure == Measure::sum && q.measure_column == v.amount_column()))) {
                // "how much did we spend": the verb names the amount that "how much" adds up, unless
                // the question names the numeric column it was spent on ("spend on tolls")
                q.measure = Measure::sum;
                q.measure_column = v.amount_column();
                auto own = v.columns_at(t, at, Kind::number);  // "spend" may name a column "spend eur" itself
                if (own.size() == 1 && own[0].link == WordLink::exact) q.measure_column = own[0].column;
                else if (auto spent_on = column_spent_on(at, own)) q.measure_column = spent_on;
                measure_named = true;
                t.use(at);
            }
        }
    }

    // "spend on tolls", "spend on fuel": the column a later word names among those the amount word
    // at `at` names by meaning (the fuel cost, not the litres of fuel), else the one numeric column the
    // question names elsewhere; marks that word used. None when nothing picks one.
    std::optional<std::size_t> column_spent_on(std::size_t at, const std::vector<Mention>& meant) {
        for (std::size_t other = 0; other < t.size() && meant.size() > 1; ++other) {
            if (other == at || t.tokens[other].used || is_function_word(t.word(other))) continue;
            std::vector<std::size_t> picked;
            for (const Mention& m : meant)
                if (v.word_link(t.word(other), m.column) == WordLink::exact) picked.push_back(m.column);
            if (picked.size() != 1) continue;
            t.use(other);
            return picked.front();
        }
        auto named = v.column_mentions(t, Kind::number);
        named.erase(std::remove_if(named.begin(), named.end(), [at](const Mention& m) { return m.at == at; }), named.end());
        if (named.size() != 1) return std::nullopt;
        t.use(named[0].at, named[0].length);
        return named[0].column;
    }

    // "amount by month", "what about the amount?": a numeric column named on its own is added up.
    void read_bare_measure() {
        if (measure_named || ask || !problem.empty()) return;
        // The place that names one column, by its own words before by meaning ("spend on tolls":
        // "tolls" names the toll column, "spend" any cost column).
        auto mentions = v.column_mentions(t, Kind::number);
        const Mention* best = nullptr;
        // listing values, a column named only by meaning is too weak to be what is measured
        if (lists_values)
            mentions.erase(std::remove_if(mentions.begin(), mentions.end(), [](const Mention& m) { return m.link != WordLink::exact; }), mentions.end());
        for (const Mention& m : mentions) {
            auto here = std::count_if(mentions.begin(), mentions.end(), [&m](const Mention& other) { return other.at == m.at; });
            if (here == 1 && (!best || m.link < best->link)) best = &m;
        }
        if (!best && !mentions.empty()) {
            std::vector<Mention> first;
            for (const Mention& m : mentions)
                if (m.at == mentions.front().at) first.push_back(m);
            return ask_columns(first, "column");
        }
        if (best) {
            q.measure = column_adds_up(v, best->column) ? Measure::sum : Measure::average;
            q.measure_column = best->column;
            t.use(best->at, best->length);
            return;
        }
        // "top 3 projects by hours": a unit names the one column measured like it ("in hours" after a
        // measure is the unit the figure is given in instead, read later)
        for (std::size_t at = 0; at < t.size(); ++at)
            if (!is(at - 1, {"in"}) && unit_at(t, at) && take_unit_measure(at, Measure::sum)) return;
    }

    // "how many kilometres", "by hours": the total of the one column measured in the unit said at `at`,
    // converted to it; false when the word is no unit or names no single column.
    bool take_unit_measure(std::size_t at, Measure measure) {
        auto unit = unit_at(t, at);
        if (!unit || !v.columns_at(t, at).empty()) return false;
        auto like = columns_measured_like(v, *unit);
        if (like.size() != 1) return false;
        q.measure = column_adds_up(v, like[0].column) ? measure : Measure::average;
        q.measure_column = like[0].column;
        if (like[0].factor != 1) q.scale = 1 / like[0].factor, q.unit = unit->name;
        unit_named_here = true;
        t.use(at);
        return true;
    }

    // Whether the adjective at `at` describes exactly one numeric column ("far" the distance, "heavy"
    // the weight), in a question that asks for no average of it.
    bool adjective_measures_one_column(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon || at >= t.size() || t.tokens[at].used || is_word(at, "much") || is_word(at, "many") ||
            !lexicon->knows(lower_case(t.tokens[at].raw), PartOfSpeech::adjective))
            return false;
        for (const char* averaging : {"average", "mean", "avg", "typical"})
            if (t.has(averaging)) return false;
        auto columns = v.columns_at(t, at, Kind::number);
        return columns.size() == 1 && columns[0].link == WordLink::attribute;
    }

    void read_count(std::size_t at, std::size_t length) {
        t.use(at, length);
        std::size_t next = at + length;
        // "how many of them" after "how many hours": they are what the last answer added up
        if (follow_up && q.measure == Measure::sum && q.measure_column && is(next, {"of"}) && is(next + 1, {"them", "those", "these"})) {
            t.use(next, 2);
            measure_named = true;
            unit_named_here = true;
            return;
        }
        bool distinct = false;
        if (is(next, {"distinct", "different", "unique"})) distinct = true, t.use(next++);
        if (is(next, {"the"})) ++next;
        q.measure = Measure::count;
        q.measure_column.reset();
        measure_named = true;
        if (is(next, {v.noun().c_str()}) || is(next, {"record", "row", "entry", "time"})) {
            t.use(next);
            return;
        }
        if (!distinct && count_dated_events(next)) return;
        if (take_unit_measure(next, Measure::sum)) return;
        auto columns = v.columns_at(t, next);
        columns.erase(std::remove_if(columns.begin(), columns.end(), [this](const Mention& m) {
                          return v.source().column_kinds[m.column] == Kind::date;
                      }), columns.end());
        if (columns.size() > 1) return ask_columns(columns, "column");
        // "how many signups": a numeric column spelt as asked outranks a value spelt like it ("/signup")
        bool spelt_as_asked = columns.size() == 1 && lower_case(v.source().columns[columns[0].column]) == lower_case(t.tokens[next].raw);
        if (columns.size() == 1 && (v.values_at(t, next).empty() || spelt_as_asked) && !distinct &&
            v.source().column_kinds[columns[0].column] == Kind::number) {
            // "how many sessions", "how many units did they buy": a numeric column counts by adding up
            q.measure = Measure::sum;
            q.measure_column = columns[0].column;
            t.use(next, columns[0].length);
        } else if (columns.size() == 1 && v.values_at(t, next).empty()) {
            q.measure = Measure::count_distinct;
            q.measure_column = columns[0].column;
            t.use(next, columns[0].length);
        } else if (distinct) {
            problem = "I couldn't tell which column's distinct values to count.";
        }
    }

    // "number of cancellations", "how many hires": a noun made from a date column's event counts the
    // records whose date of that event is filled in.
    bool count_dated_events(std::size_t at) {
        auto dated = v.columns_at(t, at, Kind::date);
        if (dated.size() != 1 || dated[0].link == WordLink::exact || !v.values_at(t, at).empty()) return false;
        add_filter({dated[0].column, FilterOp::is_not_empty, {}, {}});
        t.use(at, dated[0].length);
        return true;
    }

    // "salary range", "range of prices": the lowest and the highest value of the column named before or after.
    void read_range(std::size_t at) {
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            auto named = v.columns_at(t, at - back, Kind::number);
            if (named.empty() || named[0].length != back) continue;
            if (named.size() > 1) return ask_columns(named, "column");
            q.measure = Measure::range;
            q.measure_column = named[0].column;
            measure_named = true;
            t.use(at - back, back + 1);
            return;
        }
        set_numeric_measure(Measure::range, at, 1);
    }

    void read_total(std::size_t at) {
        std::size_t next = at + 1 + (is(at + 1, {"of"}) ? 1 : 0);
        bool noun_of_column = !v.columns_at(t, next + 1, Kind::number).empty() || !v.columns_at(t, next, Kind::number).empty();
        if ((is(next, {v.noun().c_str()}) && !noun_of_column) || is(next, {"record", "row"})) {  // "total orders": a count
            q.measure = Measure::count;
            q.measure_column.reset();
            measure_named = true;
            t.use(at, next - at + 1);
            return;
        }
        set_numeric_measure(Measure::sum, at, 1);
    }

    bool is_participle(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon || at >= t.size() || t.tokens[at].used) return false;
        std::string word = lower_case(t.tokens[at].raw);
        return word.size() > 4 && word.compare(word.size() - 2, 2, "ed") == 0 && !lexicon->base_forms(word, PartOfSpeech::verb).empty();
    }

    void read_share(std::size_t at) {
        t.use(at);
        if (is(at + 1, {"of"})) t.use(at + 1);
        if (is(at - 1, {"what"})) t.use(at - 1);
        q.measure = Measure::share;
        measure_named = true;
        std::size_t next = at + 2;
        if (is(next, {"the", "our", "my", "your"})) ++next;
        // "share of logged time": a participle before the column says what the column holds
        if (is_participle(next) && !numeric_at(next) && v.values_at(t, next).empty() && numeric_at(next + 1)) t.use(next++);
        if (auto column = numeric_at(next)) {
            q.measure_column = column->column;
            t.use(column->at, column->length);
        } else {
            q.measure_column.reset();
            if (is(next, {v.noun().c_str()}) || is(next, {"record", "row"})) t.use(next);
        }
    }

    // "the 2 largest orders", "the 3 longest trips": how many records, said before the superlative at `at`.
    void take_count_before(std::size_t at) {
        auto n = at > 0 ? t.number(at - 1) : std::nullopt;
        if (!n || t.tokens[at - 1].used || *n < 1 || *n > 100 || *n != static_cast<int>(*n)) return;
        q.limit = static_cast<std::size_t>(*n);
        t.use(at - 1);
    }

    // "the oldest employee", "most expensive item", "cheapest", "longest trip": the record with the
    // largest or smallest value of the column the adjective describes; "busiest agent", "most common
    // category": the category value with the most records.
    bool read_superlative(std::size_t at) {
        std::optional<Superlative> superlative = v.lexicon() ? superlative_at(t, at, *v.lexicon()) : std::nullopt;
        std::optional<std::string> adjective = superlative ? std::optional<std::string>(superlative->adjective) : std::nullopt;
        std::size_t adjective_at = superlative ? superlative->at : at;
        bool least = superlative && superlative->least;
        // "which customer is the least satisfied": the ranking words went to the grouping; the
        // adjective says what to average per group.
        if (!adjective && q.group_column && q.limit == 1 && at > 0 && t.tokens[at - 1].used && (is_word(at - 1, "most") || is_word(at - 1, "least"))) {
            auto measured = v.columns_at(t, at, Kind::number);
            if (measured.size() != 1 || !v.lexicon() || !v.lexicon()->knows(lower_case(t.tokens[at].raw), PartOfSpeech::adjective)) return false;
            q.measure = Measure::average;
            q.measure_column = measured[0].column;
            measure_named = true;
            t.use(at);
            return true;
        }
        if (!adjective) return false;
        bool low = low_dimension_adjectives.count(*adjective) > 0;
        bool ascending = low != least;
        std::size_t next = adjective_at + 1;
        auto measured = v.columns_at(t, adjective_at, Kind::number);
        // "the longest trip in km": the unit picks the column the adjective measures
        std::size_t unit_at = is(next, {v.noun().c_str()}) ? next + 1 : next;
        if (is(unit_at, {"in"}))
            for (std::size_t column = 0; column < v.source().columns.size(); ++column)
                if (!v.unit_of(column).empty() && t.matches(unit_at + 1, {v.unit_of(column)}) &&
                    (low || high_dimension_adjectives.count(*adjective))) {
                    measured = {Mention{column, adjective_at, 1, "", WordLink::attribute}};
                    t.use(unit_at, 2);
                    break;
                }
        // "the cheapest trip by toll cost": the column named after "by" is the one ranked
        if (measured.size() > 1 && is(next, {v.noun().c_str()}) && is(next + 1, {"by"}))
            if (auto by = v.columns_at(t, next + 2, Kind::number); by.size() == 1) {
                measured = {by[0]};
                t.use(next + 1, by[0].length + 1);
            }
        if (measured.size() > 1) {
            ask_columns(measured, "column");
            // "the cheapest trip": each option keeps the superlative and ranks by one column
            if (is(next, {v.noun().c_str()}))
                for (std::size_t i = 0; i < measured.size(); ++i)
                    ask->options[i] = t.rewritten(next, 1, t.tokens[next].raw + " by " + column_name(measured[i].column));
            return true;
        }
        if (measured.size() == 1) {
            q.measure = ascending ? Measure::smallest_record : Measure::largest_record;
            q.measure_column = measured[0].column;
            take_count_before(at);
            if (q.limit == 0) q.limit = 1;
            measure_named = true;
            t.use(at, next - at);
            // "the oldest employee": the records' own noun, or a text column naming them, is what is ranked
            if (is(next, {v.noun().c_str()}) || is(next, {"record", "row", "one"})) {
                t.use(next);
            } else if (auto named = v.columns_at(t, next, Kind::text); named.size() == 1 && named[0].link == WordLink::exact) {
                t.use(next, named[0].length);
            }
            return true;
        }
        if (low || high_dimension_adjectives.count(*adjective)) return false;  // a size with no column to measure it
        // A quality that is no dimension ("busy", "common", "popular") ranks a category by its records.
        if (is(next, {v.noun().c_str()}) && !v.columns_at(t, next + 1).empty()) t.use(next++);  // "most common ticket category"
        auto grouped = v.columns_at(t, next);
        grouped.erase(std::remove_if(grouped.begin(), grouped.end(), [this](const Mention& m) { return !v.is_category(m.column); }),
                      grouped.end());
        if (grouped.size() != 1 || q.group_column) return false;
        q.group_column = grouped[0].column;
        q.grain = TimeGrain::none;
        q.measure = Measure::count;
        q.measure_column.reset();
        q.limit = 1;
        q.ascending = least;
        measure_named = true;
        t.use(at, next - at);
        t.use(next, grouped[0].length);
        return true;
    }

    void read_extreme(std::size_t at) {
        bool low = is(at, {"minimum", "min", "lowest", "smallest", "cheapest"});
        std::size_t next = at + 1;
        if (is(next, {"single"})) ++next;
        if (is(next, {v.noun().c_str()}) || is(next, {"record", "row", "one", "sale", "deal", "transaction"})) {
            q.measure = low ? Measure::smallest_record : Measure::largest_record;
            q.measure_column = v.amount_column();
            if (!q.measure_column) problem = v.source().name + " has no amount column to rank records by.";
            take_count_before(at);
            if (q.limit == 0) q.limit = 1;
            measure_named = true;
            t.use(at, next - at + 1);
            if (is(next + 1, {"by"})) {
                if (auto column = numeric_at(next + 2)) {
                    q.measure_column = column->column;
                    t.use(next + 1);
                    t.use(column->at, column->length);
                }
            }
            return;
        }
        if (q.limit > 0 && (q.group_column || q.grain != TimeGrain::none)) return;  // ranking words of "which region had the highest"
        set_numeric_measure(low ? Measure::minimum : Measure::maximum, at, 1);
    }

    // "who was hired first", "the last person we hired": the record whose date of the event the
    // question names (by its verb or noun) comes first or last; "the latest orders" is read_latest's.
    bool read_first_or_last(std::size_t at) {
        if (measure_named || !is(at, {"first", "earliest", "last", "latest"})) return false;
        if (is(at + 1, {v.noun().c_str()}) || is(at + 1, {"record", "row", "entry"}) || t.number(at + 1)) return false;
        auto dated = v.column_mentions(t, Kind::date);
        if (dated.size() != 1) return false;
        q.measure = Measure::latest_records;
        q.ascending = is(at, {"first", "earliest"});
        q.limit = 1;
        q.date_column = dated[0].column;
        named_dates.push_back(dated[0].column);
        measure_named = true;
        t.use(at);
        t.use(dated[0].at, dated[0].length);
        return true;
    }

    void read_latest(std::size_t at) {
        std::size_t next = at + (is(at, {"most"}) ? 2 : 1);
        std::size_t n = 1;
        if (auto number = t.number(next); number && *number >= 1 && *number <= 100) n = static_cast<std::size_t>(*number), ++next;
        if (!is(next, {v.noun().c_str()}) && !is(next, {"record", "row", "entry"})) return;
        q.measure = Measure::latest_records;
        q.limit = n;
        measure_named = true;
        t.use(at, next - at + 1);
    }

    // Numeric conditions: "amount over 500", "quantity of at least 10", "between 100 and 200".
    void read_comparisons() {
        struct Comparator {
            std::vector<std::string> words;
            FilterOp op;
        };
        static const std::vector<Comparator> comparators = {
            {{"more", "than"}, FilterOp::greater},    {{"greater", "than"}, FilterOp::greater}, {{"higher", "than"}, FilterOp::greater},
            {{"larger", "than"}, FilterOp::greater},  {{"bigger", "than"}, FilterOp::greater},  {{"over"}, FilterOp::greater},
            {{"above"}, FilterOp::greater},           {{"exceeding"}, FilterOp::greater},       {{">"}, FilterOp::greater},
            {{"less", "than"}, FilterOp::less},       {{"fewer", "than"}, FilterOp::less},      {{"lower", "than"}, FilterOp::less},
            {{"smaller", "than"}, FilterOp::less},    {{"under"}, FilterOp::less},              {{"below"}, FilterOp::less},
            {{"<"}, FilterOp::less},                  {{"at", "least"}, FilterOp::at_least},    {{"no", "less", "than"}, FilterOp::at_least},
            {{">="}, FilterOp::at_least},             {{"at", "most"}, FilterOp::at_most},      {{"no", "more", "than"}, FilterOp::at_most},
            {{"up", "to"}, FilterOp::at_most},        {{"<="}, FilterOp::at_most},              {{"between"}, FilterOp::between},
            {{"equal", "to"}, FilterOp::between},     {{"exactly"}, FilterOp::between},         {{"="}, FilterOp::between},
            {{"within"}, FilterOp::at_most},
        };
        for (std::size_t at = 0; at < t.size(); ++at) {
            std::vector<Comparator> here = comparators;
            auto comparative = comparative_at(at);
            if (comparative) here.push_back({{t.word(at), "than"}, *comparative});
            for (const Comparator& c : here) {
                if (!t.matches(at, c.words)) continue;
                std::size_t number_at = at + c.words.size();
                auto first = t.number(number_at);
                if (!first || t.tokens[number_at].used) continue;
                std::size_t end = number_at + 1;
                if (t.word(end) == "%") ++end;
                QueryFilter filter{0, c.op, {}, {*first}};
                if (c.op == FilterOp::between) {
                    if (c.words[0] == "between") {
                        auto second = t.number(end + 1);
                        if (!is(end, {"and"}) || !second) continue;
                        filter.numbers = {std::min(*first, *second), std::max(*first, *second)};
                        end += 2;
                    } else {
                        filter.numbers = {*first, *first};
                    }
                }
                // The column: named right after the number ("more than 5 units"), else before the
                // comparator ("amount over 500"), else the amount column.
                std::optional<std::size_t> column = column_after_amount(end, filter);
                if (ask || !problem.empty()) return;
                // "longer than": the column the adjective describes, or the unit after the amount; never a guess
                bool adjective = comparative && &c == &here.back();
                if (auto described = adjective ? v.columns_at(t, at, Kind::number) : std::vector<Mention>{}; !column && described.size() == 1)
                    column = described[0].column;
                if (adjective && !column) continue;
                for (std::size_t back = 1; !column && back <= 4 && back <= at; ++back) {
                    auto before = v.columns_at(t, at - back, Kind::number);
                    if (before.size() == 1) column = before[0].column, t.use(at - back, before[0].length);
                    if (before.size() > 1) return ask_columns(before, "column");
                }
                if (!column && is(at - 1, {"of"}) && at >= 2 && !v.columns_at(t, at - 2, Kind::number).empty()) column = v.columns_at(t, at - 2, Kind::number)[0].column;
                if (!column) column = v.amount_column();
                if (!column) {
                    problem = v.source().name + " has no numeric column to compare with " + t.tokens[number_at].raw + ".";
                    return;
                }
                filter.column = *column;
                add_filter(filter);
                t.use(at, end - at);
                break;
            }
        }
        read_exact_amounts();
    }

    // "work 20 hours a week": an amount in a unit with no comparator before it is that amount exactly.
    void read_exact_amounts() {
        for (std::size_t at = 0; at + 1 < t.size(); ++at) {
            auto amount = t.number(at);
            if (!amount || t.tokens[at].used || !unit_at(t, at + 1)) continue;
            QueryFilter filter{0, FilterOp::between, {}, {*amount, *amount}};
            std::optional<std::size_t> column = column_after_amount(at + 1, filter, false);
            if (!column) continue;
            filter.column = *column;
            t.use(at);
            // "a week" after the amount restates a column named for its period ("weekly_hours")
            std::size_t next = at + 1;
            while (next < t.size() && t.tokens[next].used) ++next;
            std::vector<std::string> words = name_words(readable_column(v.source().columns[*column]));
            std::string period = t.word(next + 1) == "day" ? "daily" : t.word(next + 1) + "ly";
            if (is(next, {"a", "per", "each", "every"}) && std::find(words.begin(), words.end(), period) != words.end()) t.use(next, 2);
            add_filter(std::move(filter));
        }
    }

    // "longer than", "lighter than": a comparative of a dimension adjective, greater for the high end
    // of its scale and less for the low end.
    std::optional<FilterOp> comparative_at(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon || !is_word(at + 1, "than") || at >= t.size() || t.tokens[at].used) return std::nullopt;
        std::string word = lower_case(t.tokens[at].raw);
        if (word.size() < 5 || word.compare(word.size() - 2, 2, "er") != 0) return std::nullopt;
        for (const std::string& base : lexicon->base_forms(word, PartOfSpeech::adjective)) {
            if (low_dimension_adjectives.count(base)) return FilterOp::less;
            if (high_dimension_adjectives.count(base)) return FilterOp::greater;
        }
        return std::nullopt;
    }

    // The column an amount is about, named right after it: by the column's words or unit ("5 kg"), or
    // by a unit a column converts from ("10 tonnes" over a column in kg, the amounts then converted);
    // an adjective saying the same after it is part of it ("50 cm long").
    // Without `settle`, an amount whose unit names no single column is left alone instead of asked about.
    std::optional<std::size_t> column_after_amount(std::size_t end, QueryFilter& filter, bool settle = true) {
        std::optional<std::size_t> column;
        std::size_t length = 0;
        auto after = v.columns_at(t, end, Kind::number);
        if (after.size() == 1) column = after[0].column, length = after[0].length;
        if (after.empty())
            if (auto unit = unit_at(t, end)) {
                std::vector<UnitColumn> like = columns_measured_like(v, *unit);
                if (!settle && like.size() != 1) return std::nullopt;
                if (like.empty()) {
                    problem = "No column of " + v.source().name + " is measured in " + unit->name + ", so I can't compare with " +
                              t.tokens[end - 1].raw + " " + t.tokens[end].raw + ".";
                    return std::nullopt;
                }
                if (like.size() > 1) {
                    std::vector<Mention> options;
                    for (const UnitColumn& c : like) options.push_back({c.column, end, 1, ""});
                    ask_columns(options, "column");
                    return std::nullopt;
                }
                column = like[0].column, length = 1;
                for (double& number : filter.numbers) number *= like[0].factor;
            }
        if (!column) return column;
        t.use(end, length);
        if (end + length < t.size() && !t.tokens[end + length].used && v.word_link(t.word(end + length), *column) &&
            v.lexicon() && v.lexicon()->knows(t.word(end + length), PartOfSpeech::adjective))
            t.use(end + length);
        return column;
    }

    // "no discount code", "without a region", "region is empty", "with a discount code".
    void read_empties() {
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t.tokens[at].used) continue;
            bool lacks = is(at, {"no", "without", "missing", "lacking", "empty", "blank"});
            bool holds = is(at, {"with", "have", "has", "having"}) && !is(at + 1, {"no"});
            if (!lacks && !holds) continue;
            std::size_t next = at + 1;
            if (is(next, {"a", "an", "any", "the"})) ++next;
            auto columns = v.columns_at(t, next);
            if (columns.size() != 1) continue;
            std::size_t after = next + columns[0].length;
            if (holds && (!v.values_at(t, after).empty() || t.number(after) || is(after, {"of", "over", "above", "under", "below", "between",
                                                                                          "more", "less", "at", "greater", "containing", "contains"})))
                continue;  // "with region North", "with amount over 5": a value condition follows
            add_filter({columns[0].column, lacks ? FilterOp::is_empty : FilterOp::is_not_empty, {}, {}});
            t.use(at, after - at);
        }
        for (std::size_t at = 0; at < t.size(); ++at) {
            auto columns = v.columns_at(t, at);
            if (columns.size() != 1) continue;
            std::size_t next = at + columns[0].length;
            if (is(next, {"is", "are", "wa", "were"})) ++next;
            bool negated = is(next, {"not"});
            if (negated) ++next;
            if (!is(next, {"empty", "missing", "blank", "null", "unset", "set", "filled"})) continue;
            bool filled = is(next, {"set", "filled"});
            add_filter({columns[0].column, (filled != negated) ? FilterOp::is_not_empty : FilterOp::is_empty, {}, {}});
            t.use(at, next + 1 - at);
        }
    }

    // "containing 'pack'", "product contains boot".
    void read_contains() {
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (!is(at, {"containing", "contains", "contain", "mentioning", "mention", "including", "like", "matching"})) continue;
            std::size_t term_at = at + 1;
            if (is(term_at, {"the"}) && is(term_at + 1, {"word", "text"})) term_at += 2;
            if (term_at >= t.size() || t.tokens[term_at].used) continue;
            std::string term = t.tokens[term_at].raw;
            std::optional<std::size_t> column;
            for (std::size_t back = 1; !column && back <= 3 && back <= at; ++back) {
                auto named = v.columns_at(t, at - back, Kind::text);
                if (named.size() == 1) column = named[0].column, t.use(at - back, named[0].length);
            }
            if (!column) {
                std::vector<Mention> holders;
                std::string lower = lower_case(term);
                for (std::size_t c = 0; c < v.source().columns.size(); ++c) {
                    if (v.source().column_kinds[c] != Kind::text) continue;
                    for (const auto& [value, spelt] : v.values_of(c))
                        if (value.find(lower) != std::string::npos) {
                            holders.push_back({c, term_at, 1, ""});
                            break;
                        }
                }
                if (holders.size() > 1) return ask_columns(holders, "column should contain \"" + term + "\"");
                if (holders.empty()) {
                    problem = "No text value in " + v.source().name + " contains \"" + term + "\".";
                    return;
                }
                column = holders[0].column;
            }
            add_filter({*column, FilterOp::contains, {term}, {}});
            t.use(at, term_at + 1 - at);
        }
    }

    bool negated_before(std::size_t at) const {
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            const std::string& w = t.word(at - back);
            if (negation_words.count(w)) return w != "other" || t.word(at - back + 1) == "than";
            if (!filler_words.count(w) && w != "than" && w != "from") return false;
        }
        return false;
    }

    void use_negation_before(std::size_t at) {
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            if (negation_words.count(t.word(at - back)) || t.word(at - back) == "than" || t.word(at - back) == "from") t.use(at - back);
            if (t.word(at - back) == "t") t.use(at - back - 1);
        }
    }

    // Whether a column's own name at `at` outranks a value of `value_length` words there: one spelt
    // exactly as the column ("signups", not the value "/signup"), or one of more words ("monthly fee",
    // not the value "Monthly").
    bool column_outranks_value(std::size_t at, std::size_t value_length) const {
        for (const Mention& m : v.columns_at(t, at))
            if ((m.link == WordLink::exact && m.length > value_length) || lower_case(v.source().columns[m.column]) == lower_case(t.tokens[at].raw))
                return true;
        return false;
    }

    // "from Paris to Brussels": of the columns holding the same value, the one whose name says where a
    // movement starts (after "from") or ends (after "to"); all of them when that picks none or several.
    std::vector<Mention> directed(const std::vector<Mention>& values, std::size_t at) const {
        static const std::set<std::string> starts = {"origin", "source", "start", "departure", "sender", "from"};
        static const std::set<std::string> ends = {"destination", "target", "end", "arrival", "recipient", "to"};
        const std::set<std::string>* direction = is_word(at - 1, "from") ? &starts : is_word(at - 1, "to") ? &ends : nullptr;
        if (!direction || at == 0) return values;
        std::vector<Mention> picked;
        for (const Mention& m : values)
            for (const std::string& word : name_words(v.source().columns[m.column]))
                if (direction->count(word)) {
                    picked.push_back(m);
                    break;
                }
        return picked.size() == 1 ? picked : values;
    }

    // Category values: "North", "cancelled", "not refunded", "North or South", "excluding cancelled".
    void read_values() {
        for (std::size_t at = 0; at < t.size() && !ask; ++at) {
            if (t.tokens[at].used) continue;
            auto values = v.values_at(t, at);
            if (values.empty() || column_outranks_value(at, values.front().length)) continue;
            // "closed in January": with a period, a word naming a date column is that column, not a
            // value; so is a verb naming one ("tickets Northwind opened" is no status "Open").
            if ((q.period || names_event_as_verb(at)) && !v.columns_at(t, at, Kind::date).empty()) continue;
            if (names_compared_column(at)) continue;
            // A column named next to the value picks among columns sharing it ("region North").
            if (values.size() > 1) {
                std::vector<Mention> named;
                for (const Mention& m : values) {
                    auto before = at > 0 ? v.columns_at(t, at - 1) : std::vector<Mention>{};
                    auto after = v.columns_at(t, at + m.length);
                    for (const auto& list : {before, after})
                        for (const Mention& c : list)
                            if (c.column == m.column) named.push_back(m);
                }
                if (named.size() == 1) values = named;
            }
            if (values.size() > 1) values = directed(values, at);
            if (values.size() > 1) {
                Clarification clarification;
                clarification.question = "\"" + values[0].value + "\" appears in several columns. Which do you mean?";
                for (const Mention& m : values)
                    clarification.options.push_back(t.rewritten(at, m.length, column_name(m.column) + " " + m.value));
                ask = clarification;
                return;
            }
            Mention first = values[0];
            bool negated = negated_before(at);
            if (negated) use_negation_before(at);
            QueryFilter filter{first.column, negated ? FilterOp::not_equals : FilterOp::equals, {first.value}, {}};
            t.use(at, first.length);
            // More values of the same column joined by "or", "and", "nor" or commas.
            std::size_t next = at + first.length;
            while (is(next, {"or", "and", "nor"}) || (next < t.size() && !t.tokens[next].used && v.values_at(t, next).size() == 1 &&
                                                     v.values_at(t, next)[0].column == first.column)) {
                std::size_t value_at = is(next, {"or", "and", "nor"}) ? next + 1 : next;
                auto more = v.values_at(t, value_at);
                if (more.empty() || more[0].column != first.column) break;
                filter.values.push_back(more[0].value);
                t.use(next, value_at + more[0].length - next);
                next = value_at + more[0].length;
            }
            if (filter.values.size() > 1) filter.op = negated ? FilterOp::not_one_of : FilterOp::one_of;
            // The column's own name next to the value is part of the condition ("region North").
            auto before = at > 0 ? v.columns_at(t, at - 1) : std::vector<Mention>{};
            for (const Mention& c : before)
                if (c.column == first.column) t.use(c.at, c.length);
            for (std::size_t back = 1; back <= 2 && back <= at; ++back)
                for (const Mention& c : v.columns_at(t, at - back))
                    if (c.column == first.column && (is(at - 1, {"is", "="}) || is(at - 1, {"of"}))) t.use(c.at, c.length), t.use(at - 1);
            for (const Mention& c : v.columns_at(t, next))
                if (c.column == first.column) t.use(c.at, c.length);
            add_filter(std::move(filter));
        }
    }

    void read_filters() {
        if (ask || !problem.empty()) return;
        read_comparisons();
        if (ask || !problem.empty()) return;
        read_empties();
        read_contains();
        if (ask || !problem.empty()) return;
        read_values();
        read_yes_no_columns();
        read_events();
    }

    // "billable time", "entries that are not billable": a word naming a column that holds only yes and
    // no stands for the records where it says yes, or no when negated.
    void read_yes_no_columns() {
        static const std::set<std::string> yes = {"yes", "true"}, no = {"no", "false"};
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t.tokens[at].used) continue;
            auto columns = v.columns_at(t, at, Kind::text);
            if (columns.size() != 1 || columns[0].link != WordLink::exact) continue;
            const auto& values = v.values_of(columns[0].column);
            if (values.size() != 2) continue;
            std::string said_yes, said_no;
            for (const auto& [lower, spelt] : values) {
                if (yes.count(lower)) said_yes = spelt;
                if (no.count(lower)) said_no = spelt;
            }
            if (said_yes.empty() || said_no.empty()) continue;
            bool negated = negated_before(at);
            if (negated) use_negation_before(at);
            add_filter({columns[0].column, FilterOp::equals, {negated ? said_no : said_yes}, {}});
            t.use(at, columns[0].length);
        }
    }

    // Whether the word at `at` stands where a verb does: before "by" ("opened by Northwind"), or after
    // "did", "do" or "does" and the subject it asks about ("did Northwind Ltd open").
    bool in_verb_place(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon || at >= t.size() || lexicon->base_forms(lower_case(t.tokens[at].raw), PartOfSpeech::verb).empty()) return false;
        if (is_word(at + 1, "by")) return true;
        static const std::set<std::string> prepositions = {"in", "on", "at", "by", "with", "from", "to", "for", "of", "into", "through", "about", "over", "under"};
        for (std::size_t back = 1; back <= 5 && back <= at; ++back) {
            std::string before = lower_case(t.tokens[at - back].raw);
            if (before == "did" || before == "do" || before == "does") return back > 1;
            if (prepositions.count(before)) return false;
        }
        return false;
    }

    // "resolved within 2 hours": a verb naming the column an amount is compared with says what the
    // amount measures, not which status the records have.
    bool names_compared_column(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        if (!lexicon || lexicon->base_forms(lower_case(t.tokens[at].raw), PartOfSpeech::verb).empty()) return false;
        if (is_word(at + 1, v.noun().c_str())) return false;  // "resolved tickets": the status describing them
        for (const QueryFilter& filter : q.filters)
            if (!filter.numbers.empty() && v.word_link(t.word(at), filter.column)) return true;
        return false;
    }

    bool names_event_as_verb(std::size_t at) const { return in_verb_place(at) && !v.columns_at(t, at, Kind::date).empty(); }

    // "employees who have left", "number of cancellations": a verb, or a noun made from one, that names
    // a date column is the event the column records; without a period the records where it happened
    // are those whose date is filled ("who haven't left": empty).
    void read_events() {
        const Lexicon* lexicon = v.lexicon();
        bool ranks_records = q.measure == Measure::largest_record || q.measure == Measure::smallest_record || q.measure == Measure::latest_records;
        if (!lexicon || q.period || ranks_records || ask) return;
        for (std::size_t at = 0; at < t.size(); ++at) {
            if (t.tokens[at].used || t.tokens[at].quoted || is_function_word(lower_case(t.tokens[at].raw))) continue;
            auto dates = v.columns_at(t, at, Kind::date);
            if (dates.size() != 1 || dates[0].length != 1) continue;
            bool verb = !lexicon->base_forms(lower_case(t.tokens[at].raw), PartOfSpeech::verb).empty();
            if (!verb && dates[0].link != WordLink::derivation) continue;
            std::size_t column = dates[0].column;
            // a date every record holds says nothing about which records are meant
            if (empty_cells(v.source(), column) == 0) continue;
            bool negated = negated_before(at);
            if (negated) use_negation_before(at);
            add_filter({column, negated ? FilterOp::is_empty : FilterOp::is_not_empty, {}, {}});
            t.use(at);
        }
    }

    // "ok, same thing for the south region": the words opening a reply say nothing, and in a follow-up
    // "the same thing" is the kept query itself.
    void read_same_again() {
        t.use(0, opening_words(t));
        for (std::size_t at = 0; follow_up && at + 1 < t.size(); ++at)
            if (is_word(at, "same") && is(at + 1, {"thing", "question", "figure"})) t.use(at, 2);
    }

    void read_source_words() {
        for (std::size_t at = 0; at < t.size(); ++at)
            if (!t.tokens[at].used && v.names_source(t.word(at))) t.use(at);
    }

    // The date column of a period or a time grain: the one the question names, else the only one or
    // the one named like a creation date.
    void settle_dates() {
        if (ask || !problem.empty()) return;
        if (q.compare && !q.period && q.grain == TimeGrain::none && !q.group_column) {
            Civil today = civil_from_ms(now);
            q.period = calendar_month(today.year, today.month - 1);  // a change without a period: the last full month
        }
        bool needs = q.period || q.grain != TimeGrain::none || q.measure == Measure::latest_records || (q.per && q.per->grain != TimeGrain::none);
        for (const Mention& m : v.column_mentions(t, Kind::date)) {
            named_dates.push_back(m.column);
            t.use(m.at, m.length);
        }
        if (!needs) return;
        std::vector<std::size_t> dates = v.date_columns();
        if (!named_dates.empty()) {
            q.date_column = named_dates.back();
        } else if (!q.date_column || follow_up == false) {
            if (dates.empty()) {
                problem = v.source().name + " has no date column, so I can't tell which records fall in " +
                          (q.period ? q.period->label : std::string("each period")) + ".";
                return;
            }
            q.date_column = dates.front();
        }
        if (q.compare && q.period && q.date_column) say_when_nothing_to_compare_with();
    }

    // "compared with last year" over data that holds no date in the span compared with: a change
    // against nothing would be no change at all, so the data's lack is said instead of a figure.
    void say_when_nothing_to_compare_with() {
        const DatePeriod& period = *q.period;
        std::int64_t from = q.compare_period ? q.compare_period->start_ms : period.previous_start_ms;
        std::int64_t to = q.compare_period ? q.compare_period->end_ms : period.previous_end_ms;
        if (from >= to) return;
        std::size_t column = *q.date_column;
        if (holds_date_within(v.source(), column, from, to)) return;
        std::string label = q.compare_period ? q.compare_period->label : period.previous_label;
        problem = v.source().name + " holds no " + column_name(column) + " in " + label + ", so I can't compare " + period.label + " with it.";
    }

    // The columns the query reads.
    std::vector<std::size_t> query_columns() const {
        std::vector<std::size_t> columns;
        for (const QueryFilter& filter : q.filters) columns.push_back(filter.column);
        for (const auto& column : {q.measure_column, q.group_column, q.date_column})
            if (column) columns.push_back(*column);
        return columns;
    }

    // "employees work in Support", "clients based in Lisbon": a verb followed by a preposition and a
    // value the query already holds only places the records at that value.
    bool places_records_at_value(std::size_t at) const {
        static const std::set<std::string> placing = {"in", "at", "on", "for", "from", "with"};
        std::size_t value = at + 2;
        if (at + 1 >= t.size() || !placing.count(t.word(at + 1))) return false;
        if (is_word(value, "the")) ++value;
        if (value >= t.size() || !t.tokens[value].used) return false;
        for (const QueryFilter& filter : q.filters)
            for (const std::string& held : filter.values) {
                auto words = name_words(held);
                if (std::find(words.begin(), words.end(), t.word(value)) != words.end()) return true;
            }
        return false;
    }

    // A verb that says nothing the query leaves out: a light verb ("went to Paris", "placed by Y"), or
    // one whose meaning is a column the query already reads ("sold by Anna" with the seller's condition,
    // "paid by card" with the payment method's, "hired in 2024" with the hire date's period).
    bool verb_is_explained(std::size_t at) const {
        const Lexicon* lexicon = v.lexicon();
        const QuestionToken& token = t.tokens[at];
        if (!lexicon || token.quoted) return false;
        std::string word = lower_case(token.raw);
        auto bases = lexicon->base_forms(word, PartOfSpeech::verb);
        if (bases.empty()) return false;
        for (const std::string& base : bases)
            if (is_generic_verb(base)) return true;
        if (places_records_at_value(at)) return true;
        for (std::size_t column : query_columns())
            if (v.word_link(word, column)) return true;
        return false;
    }

    void check_leftovers(ParsedQuestion& result) {
        for (std::size_t at = 0; at < t.size(); ++at) {
            QuestionToken& token = t.tokens[at];
            if (token.used || filler_words.count(token.word)) continue;
            if (token.word == "?" || token.word.empty()) continue;
            if (verb_is_explained(at)) {
                token.used = true;
                continue;
            }
            result.unused_words.push_back(token.raw);
        }
        if (result.unused_words.empty()) return;
        // A word close to a category value is probably that value misspelt: offer the candidates.
        for (std::size_t at = 0; at < t.size(); ++at) {
            const QuestionToken& token = t.tokens[at];
            if (token.used || filler_words.count(token.word)) continue;
            auto close = v.closest_values(lower_case(token.raw));
            if (close.empty()) continue;
            Clarification clarification;
            clarification.question = "I couldn't find \"" + token.raw + "\" in " + v.source().name + ". Did you mean " +
                                     joined([&] {
                                         std::vector<std::string> names;
                                         for (const Mention& m : close) names.push_back(m.value + " (" + column_name(m.column) + ")");
                                         return names;
                                     }(), " or ") + "?";
            for (const Mention& m : close) clarification.options.push_back(t.rewritten(at, 1, m.value));
            if (clarification.options.size() > 8) clarification.options.resize(8);
            ask = clarification;
            result.unused_words.clear();
            return;
        }
    }
};

// What a follow-up means when there is nothing to follow: a question back offering the whole
// question, never a figure computed from the fragment alone.
Clarification follow_up_without_base(const QuestionText& text, const ColumnVocabulary& vocabulary) {
    std::size_t skip = text.word(0) == "what" || text.word(0) == "how" ? 2 : 1;
    std::string rest;
    for (std::size_t at = skip; at < text.size(); ++at) rest += (rest.empty() ? "" : " ") + text.tokens[at].raw;
    std::string noun = vocabulary.noun() == "record" ? "records" : vocabulary.noun() + "s";
    Clarification clarification;
    clarification.question = "There is no earlier figure in this conversation for that to change. Which question do you mean?";
    static const std::set<std::string> linking = {"in", "for", "with", "by", "from", "on", "at", "excluding", "without", "over", "under"};
    std::string link = rest.empty() || linking.count(text.word(skip)) ? "" : " in";
    clarification.options.push_back("How many " + noun + link + (rest.empty() ? "" : " " + rest) + "?");
    return clarification;
}

}  // namespace

int source_fit(const DatasetSource& source, const QuestionText& question) {
    ColumnVocabulary vocabulary(source);
    QuestionText text = question;
    respell(text, misspellings(text, vocabulary));
    int score = 2 * learned_word_count(text, source);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (vocabulary.names_source(text.word(at))) score += 4;
        // A column named by its own words counts more than one named by a word's meaning.
        auto columns = vocabulary.columns_at(text, at);
        if (!columns.empty()) score += columns.front().link == WordLink::exact ? 2 : 1;
        if (!vocabulary.values_at(text, at).empty()) score += 1;
    }
    return score;
}

const DatasetSource* choose_source(const OrganisationRecords& records, const QuestionText& text) {
    const DatasetSource* best = nullptr;
    int best_score = -1;
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        int score = source_fit(source, text);
        if (score > best_score || (score == best_score && best && source.rows.size() > best->rows.size())) {
            best = &source;
            best_score = score;
        }
    }
    return best;
}

ParsedQuestion parse_question_about(const std::string& asked, const DatasetSource& source, std::int64_t now_ms,
                                    const std::optional<AnalystQuery>& base) {
    LearnedReading learned = read_learned_words(asked, source);
    const std::string& question = learned.question;
    QuestionText text(question);
    ColumnVocabulary vocabulary(source);
    std::vector<Misspelling> misspelt = misspellings(text, vocabulary);
    std::string spelling_note = respell(text, misspelt);
    Parser parser(text, vocabulary, now_ms, base);
    ParsedQuestion parsed = parser.run();
    parsed.base = base;
    parsed.learned_note = learned.note;
    parsed.spelling_note = spelling_note;
    if (!parsed.clarification)
        if (auto which = ask_which_spelling(text, misspelt, parsed.unused_words)) parsed.clarification = which, parsed.unused_words.clear();
    // "what about the South?" or "what was the total for those?" with nothing before it: ask for the
    // whole question rather than answer over all records.
    if (!base && reads_as_follow_up(text) && (points_back(text) || !parser.names_a_measure()) && !parsed.clarification) {
        parsed.query.reset();
        parsed.unused_words.clear();
        parsed.problem.clear();
        parsed.clarification = follow_up_without_base(QuestionText(question), vocabulary);
    }
    return parsed;
}

ParsedQuestion parse_question(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms,
                              const std::optional<AnalystQuery>& previous) {
    QuestionText text(question);
    if (previous && reads_as_follow_up(text))
        for (const DatasetSource& candidate : records.sources)
            if (candidate.name == previous->dataset) return parse_question_about(question, candidate, now_ms, previous);
    const DatasetSource* source = choose_source(records, text);
    if (!source) return {};
    return parse_question_about(question, *source, now_ms, std::nullopt);
}

}  // namespace halvex
