/*
 * Turns the model's reply into an AnalystQuery, or else into a problem or a question back.
 * PlanReader parses the reply and reads the dataset, measure, filters, dates and grouping in that
 * order, each step filling m_query and the first failure stopping the rest. The order matters:
 * column lookups need the chosen dataset, and the date and grouping rules look at the measure and
 * date column read before them. m_check gathers the outcome and receives the query only when each
 * step has passed.
 */
#include "agent/planning/planned_query_check.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "agent/understanding/date_period.h"
#include "core/edit_distance.h"
#include "core/json_depth.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;
using Json = nlohmann::json;

// Must hold the same names as the properties in plan_json_schema, since a reply with a member
// missing from this set is refused outright.
const std::set<std::string> plan_members = {"dataset", "measure", "measureColumn", "filters", "dateColumn", "period",
                                            "groupBy", "grain",   "ascending",     "limit",   "compare"};
const std::set<std::string> filter_members = {"column", "op", "values", "numbers"};
// Values compared for the closest ones: at most this many distinct ones, each cut to this length.
constexpr std::size_t max_compared_values = 2000;
constexpr std::size_t compared_length = 64;
constexpr std::size_t closest_offered = 3;

// Works byte by byte and so keeps the length, which lets an offset found in lowered text be used
// in the original. The cast to unsigned char is needed because std::tolower is undefined for most
// negative values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A calendar day "YYYY-MM-DD" from 1900 to 2200 as its 00:00 UTC, or none.
std::optional<std::int64_t> day_of(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // Checking length, dashes and digits first means std::stoi sees only digits and cannot throw;
    // "2024-3-01" already fails on its length.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
    if (year < 1900 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::int64_t start = utc_day_start_ms(year, month, day);
    Civil civil = civil_from_ms(start);
    if (civil.month != month || civil.day != day) return std::nullopt;  // 31 April and the like
    return start;
}

// The span from the first to the last day, both included: a calendar month or year by its usual
// name, else the two days, with the span of the same length just before.
DatePeriod period_between(std::int64_t first, std::int64_t last) {
    Civil from = civil_from_ms(first), to = civil_from_ms(last);
    std::int64_t end = last + one_day_ms;
    Civil after = civil_from_ms(end);
    // The end is exclusive, 00:00 of the day after the last one. A span that starts on a 1st,
    // stays in one month and has a 1st as its end is therefore the whole month: 1 to 29 February
    // 2024 ends at 1 March.
    if (from.day == 1 && after.day == 1 && from.year == to.year && from.month == to.month) return calendar_month(from.year, from.month);
    if (from.day == 1 && from.month == 1 && to.month == 12 && to.day == 31 && from.year == to.year) return calendar_year(from.year);
    DatePeriod period;
    period.start_ms = first;
    period.end_ms = end;
    period.label = day_label(first) + " to " + day_label(last);
    // 10 to 16 March has its end at 17 March and counts 7 days, so the span before starts on 3
    // March, ends exclusively at 10 March and is labelled with 3 and 9 March.
    std::int64_t days = (end - first) / one_day_ms;
    period.previous_end_ms = first;
    period.previous_start_ms = first - days * one_day_ms;
    period.previous_label = day_label(period.previous_start_ms) + " to " + day_label(first - one_day_ms);
    return period;
}

bool records_measure(Measure measure) {
    return measure == Measure::largest_record || measure == Measure::smallest_record || measure == Measure::latest_records;
}

// Measures that cannot work without a column of numbers. share is not among them because it may go
// without a column, and count_distinct because its column may be of any kind.
bool numeric_measure(Measure measure) {
    return measure == Measure::sum || measure == Measure::average || measure == Measure::minimum || measure == Measure::maximum ||
           measure == Measure::largest_record || measure == Measure::smallest_record;
}

// Operators that take texts. One that is neither here nor an emptiness test is read as a number
// comparison in read_filter, so a new text operator has to be added here.
bool text_op(FilterOp op) {
    return op == FilterOp::equals || op == FilterOp::not_equals || op == FilterOp::one_of || op == FilterOp::not_one_of || op == FilterOp::contains;
}

// Reads one planned query; the first problem found ends the reading.
class PlanReader {
public:
    // Keeps references only, so records and question must outlive the reader, and the records also
    // the returned PlanCheck, whose source points into them.
    PlanReader(const OrganisationRecords& records, const std::string& question) : m_records(records), m_question(question) {}

    // Good for one call per object, as it moves m_check and m_query out; check_planned_query makes
    // a new reader for each reply.
    PlanCheck read(const std::string& reply) {
        std::size_t first = reply.find_first_not_of(" \t\r\n");
        // The first character tells prose from broken JSON, so that each gets its own message. An
        // empty or blank reply counts as words, and so does a JSON array.
        if (first == std::string::npos || reply[first] != '{') return problem("it replied in words instead of a query");
        Json plan = parse_outside_json(reply);
        if (plan.is_discarded() || !plan.is_object()) return problem("its reply is not valid JSON");
        for (const auto& [member, value] : plan.items())
            if (!plan_members.count(member)) return problem("its query holds a member the analyst does not know");
        // Short-circuiting keeps a later step from running on what a failed one left behind. After
        // a failure query stays empty even when m_query is partly filled, while source stays set
        // once the dataset was found.
        if (!read_dataset(plan) || !read_measure(plan) || !read_filters(plan) || !read_dates(plan) || !read_grouping(plan)) return std::move(m_check);
        m_check.query = std::move(m_query);
        return std::move(m_check);
    }

private:
    PlanCheck problem(const std::string& text) {
        m_check.problem = text;
        return std::move(m_check);
    }
    // Returns false so that a check can record its reason and stop in one statement. The texts
    // passed here add only names from the data, measure names and fixed limits to their own words.
    bool fail(const std::string& text) {
        m_check.problem = text;
        return false;
    }
    // Usable only after read_dataset has succeeded, since the pointer is null until then.
    const DatasetSource& source() const { return *m_check.source; }

    bool read_dataset(const Json& plan) {
        const Json& name = plan.value("dataset", Json());
        for (const DatasetSource& candidate : m_records.sources)
            if (name.is_string() && candidate.name == name.get<std::string>()) m_check.source = &candidate;
        if (!m_check.source) return fail("it named a dataset that is not among your data");
        m_query.dataset = source().name;
        return true;
    }

    // The column the member names (exactly, else in any letter case), none for null; false for a
    // name the dataset does not have or a member that is not a name.
    bool column(const Json& value, std::optional<std::size_t>& column) {
        // Null leaves the result empty and still succeeds; whether a column is required is for the
        // caller to decide. A missing member takes the same path, because callers pass Json() as
        // the default.
        column.reset();
        if (value.is_null()) return true;
        if (!value.is_string()) return fail("it gave something other than a column name where a column belongs");
        const std::string& name = value.get_ref<const std::string&>();
        // The exact name goes first so that, with both Region and region present, each can still
        // be named. An index of columns.size() or more means not found.
        std::size_t exact = source().column_index(name);
        if (exact < source().columns.size()) return column = exact, true;
        for (std::size_t i = 0; i < source().columns.size(); ++i)
            if (lowered(source().columns[i]) == lowered(name)) return column = i, true;
        return fail("it named a column that " + source().name + " does not have");
    }

    // A null measureColumn is required for count and latest_records, refused for count_distinct
    // and the numeric measures, and optional for share. A sum without a column thus fails on the
    // missing name, and a sum of a text column on the kind check after it.
    bool read_measure(const Json& plan) {
        const Json& name = plan.value("measure", Json());
        bool known = false;
        for (int i = 0; i <= static_cast<int>(Measure::latest_records); ++i)
            if (name.is_string() && name.get<std::string>() == measure_name(static_cast<Measure>(i))) m_query.measure = static_cast<Measure>(i), known = true;
        if (!known) return fail("it asked for a measure the analyst does not compute");
        if (!column(plan.value("measureColumn", Json()), m_query.measure_column)) return false;
        const auto& measured = m_query.measure_column;
        Measure measure = m_query.measure;
        if ((measure == Measure::count || measure == Measure::latest_records) && measured)
            return fail("it named a column to measure for a plain count or list");
        if (measure == Measure::count_distinct && !measured) return fail("it asked to count different values without naming the column");
        if (numeric_measure(measure) && !measured) return fail("it asked for " + measure_name(measure) + " without naming a column of numbers");
        if ((numeric_measure(measure) || measure == Measure::share) && measured && source().column_kinds[*measured] != Kind::number)
            return fail("it asked for " + measure_name(measure) + " of " + source().columns[*measured] + ", which does not hold numbers");
        return true;
    }

    bool read_filters(const Json& plan) {
        const Json& filters = plan.value("filters", Json::array());
        if (!filters.is_array()) return fail("its conditions are not a list");
        if (filters.size() > static_cast<std::size_t>(PlanLimits::max_filters)) return fail("it set more conditions than the analyst takes at once");
        // One bad condition refuses the whole query; dropping it instead would answer a different
        // question.
        for (const Json& item : filters) {
            if (!item.is_object()) return fail("one of its conditions is not a condition");
            for (const auto& [member, value] : item.items())
                if (!filter_members.count(member)) return fail("one of its conditions holds a member the analyst does not know");
            if (!read_filter(item)) return false;
        }
        return true;
    }

    bool read_filter(const Json& item) {
        std::optional<std::size_t> at;
        if (!column(item.value("column", Json()), at)) return false;
        if (!at) return fail("one of its conditions names no column");
        const Json& op_name = item.value("op", Json());
        std::optional<FilterOp> op;
        for (int i = 0; i <= static_cast<int>(FilterOp::is_not_empty); ++i)
            if (op_name.is_string() && op_name.get<std::string>() == filter_op_name(static_cast<FilterOp>(i))) op = static_cast<FilterOp>(i);
        if (!op) return fail("it used a condition the analyst does not know");
        QueryFilter filter{*at, *op, {}, {}};
        const Json& values = item.value("values", Json::array());
        const Json& numbers = item.value("numbers", Json::array());
        if (!values.is_array() || !numbers.is_array()) return fail("a condition's values are not lists");
        if (values.size() > static_cast<std::size_t>(PlanLimits::max_values)) return fail("a condition lists more values than the analyst takes");
        for (const Json& number : numbers) {
            if (!number.is_number()) return fail("it gave text where a number belongs");
            if (!std::isfinite(number.get<double>())) return fail("it gave a number that is not finite");
            filter.numbers.push_back(number.get<double>());
        }
        for (const Json& value : values) {
            if (!value.is_string()) return fail("it gave something other than text where a value belongs");
            if (value.get_ref<const std::string&>().size() > PlanLimits::max_value_bytes) return fail("it gave a value longer than any the analyst looks for");
            filter.values.push_back(value.get<std::string>());
        }
        const std::string& name = source().columns[*at];
        if (text_op(*op)) {
            if (filter.values.empty() || !filter.numbers.empty()) return fail("its condition on " + name + " needs values, not numbers");
            if ((*op == FilterOp::equals || *op == FilterOp::not_equals || *op == FilterOp::contains) && filter.values.size() != 1)
                return fail("its condition on " + name + " compares with more than one value");
            // value is a reference, so data_spelling rewrites the list in place: "oslo" becomes
            // "Oslo" when the column holds it that way. The first value without a match ends the
            // reading.
            for (std::string& value : filter.values)
                if (!data_spelling(*at, value, *op == FilterOp::contains)) return false;
        } else if (*op == FilterOp::is_empty || *op == FilterOp::is_not_empty) {
            if (!filter.values.empty() || !filter.numbers.empty()) return fail("its emptiness condition on " + name + " carries values");
        } else {
            if (!filter.values.empty()) return fail("it gave text where a number belongs");
            if (source().column_kinds[*at] != Kind::number) return fail("it compared " + name + ", which does not hold numbers, with a number");
            std::size_t wanted = *op == FilterOp::between ? 2 : 1;
            if (filter.numbers.size() != wanted) return fail("its condition on " + name + " has the wrong count of numbers");
            // Bounds given the wrong way round are put in order: 50 and 10 become 10 and 50.
            if (wanted == 2 && filter.numbers[0] > filter.numbers[1]) std::swap(filter.numbers[0], filter.numbers[1]);
        }
        m_query.filters.push_back(std::move(filter));
        return true;
    }

    // Replaces `value` by the data's own spelling of it (for `part`, of the text part a value
    // contains); when no value matches, asks back with the closest ones.
    bool data_spelling(std::size_t column, std::string& value, bool part) {
        // The first matching row decides the spelling. max_compared_values limits only the
        // candidates kept for a question back, not the search, so a value that first occurs in row
        // 5000 is still found.
        std::string wanted = lowered(value);
        std::set<std::string> seen;
        std::vector<std::string> distinct;
        for (const auto& row : source().rows) {
            const DatasetValue& cell = row[column];
            if (!cell.present()) continue;
            std::string lower = lowered(cell.text);
            if (!part && lower == wanted) return value = cell.text, true;
            // The offset is found in the lowered text but cuts the original: "nor" in "Northwind"
            // yields "Nor". An empty text would be found in each cell, so it is treated as no
            // match instead.
            std::size_t at = part && !wanted.empty() ? lower.find(wanted) : std::string::npos;
            if (at != std::string::npos) return value = cell.text.substr(at, wanted.size()), true;
            // seen holds lowered texts, so Oslo and OSLO count once, in the spelling met first.
            if (distinct.size() < max_compared_values && seen.insert(lower).second) distinct.push_back(cell.text);
        }
        const std::string& name = source().columns[column];
        if (distinct.empty()) return fail("it looked for a value in " + name + ", which holds none");
        ask_for_closest(column, wanted, distinct);
        return false;
    }

    void ask_for_closest(std::size_t column, const std::string& wanted, std::vector<std::string> candidates) {
        std::string target = wanted.substr(0, compared_length);
        std::vector<std::pair<std::size_t, std::string>> ranked;
        // std::move is only a cast here: the distance is worked out before the pair takes the
        // string over, so reading and moving the same value do not clash.
        for (std::string& value : candidates) ranked.emplace_back(edit_distance(target, lowered(value.substr(0, compared_length))), std::move(value));
        // Equal distances keep the order in which the rows gave the values.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        candidates.clear();
        for (std::size_t i = 0; i < ranked.size() && i < closest_offered; ++i) candidates.push_back(std::move(ranked[i].second));
        const std::string& name = source().columns[column];
        Clarification clarification;
        clarification.question = "The model read a value of " + name + " that " + source().name + " does not hold. Did you mean ";
        // The offset in the lowered question also fits m_question. For "sales in Osla" and the
        // candidate Oslo the option becomes "sales in Oslo"; when the question does not contain
        // the value, a column named city would have " (city Oslo)" added at the end.
        std::size_t in_question = lowered(m_question).find(wanted);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            clarification.question += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
            std::string option = m_question;
            if (!wanted.empty() && in_question != std::string::npos) option.replace(in_question, wanted.size(), candidates[i]);
            else option += " (" + name + " " + candidates[i] + ")";
            clarification.options.push_back(option);
        }
        clarification.question += "?";
        m_check.clarification = std::move(clarification);
        m_check.problem = "it looked for a value of " + name + " that is not in your data";
    }

    // Runs after read_measure, because latest_records needs a date column. A date column without a
    // period is accepted, a period without a date column is not.
    bool read_dates(const Json& plan) {
        if (!column(plan.value("dateColumn", Json()), m_query.date_column)) return false;
        if (m_query.date_column && source().column_kinds[*m_query.date_column] != Kind::date)
            return fail("it read dates from " + source().columns[*m_query.date_column] + ", which does not hold dates");
        const Json& period = plan.value("period", Json());
        if (!period.is_null()) {
            if (!period.is_object()) return fail("its period is not a pair of calendar days");
            auto first = day_of(period.value("from", Json())), last = day_of(period.value("to", Json()));
            // Two valid days and a size of 2 leave no room for a further member. Equal days are
            // allowed and make a one-day period.
            if (!first || !last || *first > *last || period.size() != 2) return fail("its period is not a pair of calendar days, the first one first");
            if (!m_query.date_column) return fail("it set a period without naming the date column");
            m_query.period = period_between(*first, *last);
        }
        const Json& compare = plan.value("compare", Json(false));
        if (!compare.is_boolean()) return fail("it gave something other than yes or no for the comparison");
        m_query.compare = compare.get<bool>();
        if (m_query.compare && !m_query.period) return fail("it asked for a comparison without a period");
        if (m_query.measure == Measure::latest_records && !m_query.date_column) return fail("it asked for the latest records without a date column");
        return true;
    }

    // Runs after read_dates, since time buckets need m_query.date_column. Groups and buckets
    // exclude each other, and measures that list records take neither.
    bool read_grouping(const Json& plan) {
        if (!column(plan.value("groupBy", Json()), m_query.group_column)) return false;
        const Json& grain = plan.value("grain", Json("none"));
        bool known = false;
        for (int i = 0; i <= static_cast<int>(TimeGrain::year); ++i)
            if (grain.is_string() && grain.get<std::string>() == grain_name(static_cast<TimeGrain>(i))) m_query.grain = static_cast<TimeGrain>(i), known = true;
        if (!known) return fail("it asked for time buckets the analyst does not know");
        if (m_query.grain != TimeGrain::none && !m_query.date_column) return fail("it asked for time buckets without a date column");
        if (m_query.grain != TimeGrain::none && m_query.group_column) return fail("it asked for groups and time buckets at once");
        if (records_measure(m_query.measure) && (m_query.group_column || m_query.grain != TimeGrain::none))
            return fail("it asked for a list of records in groups");
        const Json& ascending = plan.value("ascending", Json(false));
        if (!ascending.is_boolean()) return fail("it gave something other than yes or no for the order");
        m_query.ascending = ascending.get<bool>();
        const Json& limit = plan.value("limit", Json(0));
        if (!limit.is_number()) return fail("it gave text where a number belongs");
        // 10.0 is refused because it is parsed as a floating-point number. An unsigned number too
        // large for std::int64_t turns negative in the conversion and fails the test against 0.
        if (!limit.is_number_integer() || limit.get<std::int64_t>() < 0 || limit.get<std::int64_t>() > PlanLimits::max_limit)
            return fail("it asked for a count of groups or records that is not a whole number from 0 to " + std::to_string(PlanLimits::max_limit));
        m_query.limit = limit.get<std::size_t>();
        return true;
    }

    const OrganisationRecords& m_records;
    const std::string& m_question;
    PlanCheck m_check;
    AnalystQuery m_query;
};

}  // namespace

PlanCheck check_planned_query(const std::string& reply, const OrganisationRecords& records, const std::string& question) {
    return PlanReader(records, question).read(reply);
}

}  // namespace halvex
