/*
 * Turns an interpreted AnalystQuery into the answer a person reads: it runs the query through
 * QueryExecutor and writes the result as Markdown and as JSON components. answer_query picks one
 * of four writers by measure and grouping; the chosen writer returns a Written and reports the
 * number of records through `used`. Comparison, tables and a closing interpretation line are then
 * added. Titles, scope and number formats come from shared helpers, so text and JSON agree.
 * Optional columns and periods are dereferenced where a measure needs them, so the query must
 * already be complete for its measure.
 */
#include "agent/answers/query_answer.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/units.h"
#include "agent/understanding/year_over_year.h"
#include "insights/finding.h"

namespace halvex {

namespace {

// write_records asks for no more rows than this: a query limit of 50 becomes 20, while a limit of
// 0 becomes 1.
constexpr std::size_t max_record_rows = 20;

// Readable name without Markdown escaping. It has the same signature as column_text, so either can
// be passed as `column_as` to the title functions.
std::string column_name(const DatasetSource& source, std::size_t column) { return readable_column(source.columns[column]); }
// The same name passed through markdown_text, for names that are joined straight into Markdown.
std::string column_text(const DatasetSource& source, std::size_t column) { return markdown_text(column_name(source, column)); }

std::string noun_of(const DatasetSource& source) { return plural_noun(row_noun(source)); }

// Escapes each value on its own and leaves the joiner as it is: North and South with " or " give
// "North or South". An empty list gives an empty text.
std::string values_text(const std::vector<std::string>& values, const std::string& joiner) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : joiner) + markdown_text(values[i]);
    return text;
}

}  // namespace

// Expects the operands its operator needs: one number for the one-sided comparisons, two for
// between, and `values` for the text operators.
std::string filter_text(const QueryFilter& filter, const DatasetSource& source) {
    std::string column = column_text(source, filter.column);
    // Reads a number only when called, so a filter that carries values alone may leave `numbers`
    // empty.
    auto n = [&filter](std::size_t i) { return grouped_number(filter.numbers[i]); };
    switch (filter.op) {
        case FilterOp::equals:
        case FilterOp::one_of: return column + " " + values_text(filter.values, " or ");
        case FilterOp::not_equals:
        case FilterOp::not_one_of: return column + " not " + values_text(filter.values, " or ");
        case FilterOp::greater: return column + " over " + n(0);
        case FilterOp::less: return column + " under " + n(0);
        case FilterOp::at_least: return column + " at least " + n(0);
        case FilterOp::at_most: return column + " at most " + n(0);
        // Equal ends are worded as one value: 5 to 5 reads "exactly 5" instead of "from 5 to 5".
        case FilterOp::between: return filter.numbers[0] == filter.numbers[1] ? column + " exactly " + n(0) : column + " from " + n(0) + " to " + n(1);
        case FilterOp::contains: return column + " containing \"" + values_text(filter.values, "") + "\"";
        case FilterOp::is_empty: return column + " empty";
        case FilterOp::is_not_empty: return column + " filled in";
    }
    // Reached only for an operator the switch does not list; the column name then stands alone.
    return column;
}

namespace {

// A query with a period must also have a date column, which is dereferenced here. For the earlier
// span, an explicit compare_period takes precedence over the period's own previous label.
std::string period_text(const AnalystQuery& query, const DatasetSource& source, Span span) {
    if (!query.period) return "all dates";
    std::string label = span == Span::asked ? query.period->label : query.compare_period ? query.compare_period->label : query.period->previous_label;
    return label + " (by " + column_text(source, *query.date_column) + ")";
}

// The order of the tests matters: an undefined figure has no number to format, and a share must be
// checked for a zero whole before dividing. Counts are rounded to integers only without a divisor,
// because 7 orders over 2 months is 3.5 and would otherwise read 4.
std::string figure_text(const AnalystQuery& query, const Figure& figure) {
    if (!figure.defined) return "no value";
    if (query.measure == Measure::share) return figure.whole == 0 ? "no share (nothing to divide)" : percent_text(figure.value / figure.whole);
    if (!query.per && (query.measure == Measure::count || query.measure == Measure::count_distinct)) return grouped_integer(std::llround(figure.value));
    return grouped_number(figure.value);
}

// "90th", "1st", "99.5th".
std::string ordinal(double number) {
    std::string text = grouped_number(number);
    long whole = std::lround(number);
    // Fractions take "th", as do numbers ending in 11 to 13. 99.5 rounds to 100, differs from it
    // by 0.5 and stays "99.5th"; 111 leaves 11 and becomes "111th"; 21 passes both tests and gets
    // "st" from its last digit.
    if (std::fabs(number - static_cast<double>(whole)) > 1e-9 || (whole % 100 >= 11 && whole % 100 <= 13)) return text + "th";
    switch (whole % 10) {
        case 1: return text + "st";
        case 2: return text + "nd";
        case 3: return text + "rd";
        default: return text + "th";
    }
}

// Requires query.per. The time grain is tried first, then the unit, then the row noun, so
// per.column is dereferenced only when none of these names the divisor and must be set in that
// case. A divisor with a unit is named by the unit rather than by its column.
std::string divisor_name(const AnalystQuery& query, const DatasetSource& source, std::string (*column_as)(const DatasetSource&, std::size_t)) {
    const RatioDivisor& per = *query.per;
    if (per.grain != TimeGrain::none) return grain_name(per.grain);
    if (!per.unit.empty()) return per.unit;
    if (per.measure == Measure::count) return row_noun(source);
    return column_as(source, *per.column);
}

// What the query measures before a ratio divides it.
std::string base_title_as(const AnalystQuery& query, const DatasetSource& source,
                          std::string (*column_as)(const DatasetSource&, std::size_t)) {
    // Left empty when the query has no measure column; titles that speak of rows use the row noun
    // instead.
    std::string column = query.measure_column ? column_as(source, *query.measure_column) : "";
    switch (query.measure) {
        // The 50th percentile is titled "Median"; other percentiles get their ordinal, so 90 gives
        // "90th percentile of" and the column.
        case Measure::percentile: return query.percentile == 50 ? "Median " + column : ordinal(query.percentile) + " percentile of " + column;
        case Measure::count_distinct: return "Different " + column + " values";
        case Measure::sum: return "Total " + column;
        case Measure::average: return "Average " + column;
        case Measure::minimum: return "Lowest " + column;
        case Measure::maximum: return "Highest " + column;
        case Measure::share: return query.measure_column ? "Share of " + column : "Share of " + noun_of(source);
        case Measure::largest_record: return "Largest " + noun_of(source) + " by " + column;
        case Measure::smallest_record: return "Smallest " + noun_of(source) + " by " + column;
        case Measure::latest_records: return (query.ascending ? "Earliest " : "Most recent ") + noun_of(source);
        default: return "Number of " + noun_of(source);
    }
}

// What the query measures, naming its column as `column_as` gives it (escaped for Markdown, or plain).
std::string measure_title_as(const AnalystQuery& query, const DatasetSource& source,
                             std::string (*column_as)(const DatasetSource&, std::size_t)) {
    // The unit is added before the divisor because it belongs to the measured column, as in "Total
    // duration in hours per customer".
    std::string title = base_title_as(query, source, column_as) + (query.unit.empty() ? "" : " in " + query.unit);
    return query.per ? title + " per " + divisor_name(query, source, column_as) : title;
}

}  // namespace

std::string measure_title(const AnalystQuery& query, const DatasetSource& source) { return measure_title_as(query, source, column_text); }

namespace {

// `value` is the finished text, not a number, so the component shows the same rounding and
// grouping as the headline.
nlohmann::json metric(const std::string& title, const std::string& value, const std::string& description) {
    return {{"type", "metric"}, {"title", title}, {"value", value}, {"description", description}};
}

// Returns the label unescaped, so a caller that puts it into Markdown text must escape it, as the
// headline in write_groups does. The group column is tested first because its keys are data
// values: a seven-character product code must not be read as a month. Only an empty data value
// becomes "(empty)".
std::string group_label(const AnalystQuery& query, const std::string& key) {
    if (query.group_column) return key.empty() ? "(empty)" : key;
    if (query.grain == TimeGrain::month && key.size() == 7) return month_label(key);
    if (query.grain == TimeGrain::week) return "week of " + key;
    return key;
}

// Formats one group as figure_text formats a single figure, but divides by the whole passed in.
// With 30 in a group and a whole of 120, percent_text receives 0.25; a whole of 0 gives "-" to
// keep the table cell short.
std::string group_value_text(const AnalystQuery& query, double value, double whole) {
    if (query.measure == Measure::share) return whole == 0 ? "-" : percent_text(value / whole);
    if (!query.per && (query.measure == Measure::count || query.measure == Measure::count_distinct)) return grouped_integer(std::llround(value));
    return grouped_number(value);
}

// What a ratio divided: "1,650 over 34 orders", "12 over 3 months with records".
std::string ratio_parts(const AnalystQuery& query, const DatasetSource& source, const Figure& figure) {
    // Called only for ratios, since query.per is dereferenced without a test.
    const RatioDivisor& per = *query.per;
    bool counted = query.measure == Measure::count || query.measure == Measure::count_distinct;
    // A counted numerator is a whole number even though the ratio itself may not be, so it is
    // written as an integer; other measures keep their decimals.
    std::string top = counted ? grouped_integer(std::llround(figure.numerator)) : grouped_number(figure.numerator);
    std::string bottom;
    // The wording follows what was divided by: time buckets, rows, different values or the total
    // of a column. A divisor of exactly 1 takes the singular for buckets and rows, giving "1 month
    // with records" but "3 months with records".
    if (per.grain != TimeGrain::none)
        bottom = grouped_integer(std::llround(figure.divisor)) + " " + grain_name(per.grain) + (figure.divisor == 1 ? "" : "s") + " with records";
    else if (per.measure == Measure::count)
        bottom = grouped_integer(std::llround(figure.divisor)) + " " + (figure.divisor == 1 ? row_noun(source) : noun_of(source));
    else if (per.measure == Measure::count_distinct)
        bottom = grouped_integer(std::llround(figure.divisor)) + " different " + column_text(source, *per.column) + " values";
    else
        bottom = grouped_number(figure.divisor) + " " + column_text(source, *per.column);
    return top + " over " + bottom;
}

// What a writer hands back to answer_query. The headline opens the Markdown and also serves as the
// summary; an empty body means no table paragraph is added.
struct Written {
    std::string headline;
    std::string body;  // tables
    // Starts as an array so that a result without components, such as a grouping with no matching
    // record, is still written as [] and not as null.
    nlohmann::json components = nlohmann::json::array();
};

// Writes a single number, with `scope` as the description of its metric component. Undefined
// figures are also written, as "no value".
Written write_figure(const AnalystQuery& query, const DatasetSource& source, const QueryExecutor& executor, const std::string& scope,
                     std::size_t& used) {
    Figure figure = executor.figure();
    used = figure.records;
    Written written;
    std::string value = figure_text(query, figure);
    std::string title = measure_title(query, source);
    // Tested before the plain count, because a count per something is a ratio and must show both
    // of its parts.
    if (query.per) {
        written.headline = title + ": **" + value + "** (" + ratio_parts(query, source, figure) + ").";
    } else if (query.measure == Measure::count) {
        written.headline = "**" + value + " " + (figure.records == 1 ? row_noun(source) : noun_of(source)) + "**.";
    } else if (query.measure == Measure::share) {
        // With a measure column the parts are amounts and keep their decimals; without one they
        // are row counts, written as integers, for example "(30 of 120)".
        std::string part = query.measure_column ? grouped_number(figure.value) : grouped_integer(std::llround(figure.value));
        std::string whole = query.measure_column ? grouped_number(figure.whole) : grouped_integer(std::llround(figure.whole));
        written.headline = title + ": **" + value + "** (" + part + " of " + whole + ").";
    } else {
        // `value` already reads "no value" for an undefined figure; the bracket adds the reason.
        written.headline = title + ": **" + value + "**" + (figure.defined ? "" : " (no record holds a value)") + ".";
    }
    written.components.push_back(metric(title, value, scope));
    return written;
}

// "Range of salary: **42,000 to 98,000**": the lowest and the highest value.
Written write_range(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table, const std::string& scope, std::size_t& used) {
    // Runs the query twice, as a minimum and as a maximum. Both copies keep the filters and the
    // period, so the two ends describe the same selection; for this reason `low` alone decides
    // whether there is a value and how many records were used. With 42,000 and 98,000 the spread
    // is 56,000.
    AnalystQuery lowest = query, highest = query;
    lowest.measure = Measure::minimum;
    highest.measure = Measure::maximum;
    Figure low = QueryExecutor(table, lowest).figure(), high = QueryExecutor(table, highest).figure();
    used = low.records;
    Written written;
    std::string title = measure_title(query, source);
    std::string value = low.defined ? grouped_number(low.value) + " to " + grouped_number(high.value) : "no value";
    written.headline = title + ": **" + value + "**" + (low.defined ? " (a spread of " + grouped_number(high.value - low.value) + ")" : " (no record holds a value)") + ".";
    written.components.push_back(metric(title, value, scope));
    return written;
}

// "duration minutes ÷ 60 for hours": the unit conversions the figure went through.
std::string conversion_note(const AnalystQuery& query, const DatasetSource& source) {
    // A scale of 1 means nothing was converted and adds no note. The measured column and the
    // divisor can each add one, joined by "; ".
    std::vector<std::string> notes;
    if (query.scale != 1 && query.measure_column)
        notes.push_back(column_text(source, *query.measure_column) + " " + factor_text(query.scale) + (query.unit.empty() ? "" : " for " + query.unit));
    if (query.per && query.per->scale != 1 && query.per->column)
        notes.push_back(column_text(source, *query.per->column) + " " + factor_text(query.per->scale) + (query.per->unit.empty() ? "" : " for " + query.per->unit));
    std::string text;
    // The text begins with a space because answer_query appends it directly after the full stop of
    // the interpretation.
    for (std::size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " Converted: " : "; ") + notes[i];
    return text.empty() ? "" : text + ".";
}

// Each time bucket's figure a year earlier, by the bucket's label; empty without year-over-year.
using YearBefore = std::map<std::string, double>;

// Builds the Markdown table, the chart points and the JSON table in one pass over the groups, so
// all three keep the executor's order. `year_before` is keyed by the raw bucket label, not by the
// label shown.
Written write_groups(const AnalystQuery& query, const DatasetSource& source, const QueryExecutor& executor, const YearBefore& year_before,
                     std::size_t& used) {
    std::vector<GroupFigure> groups = executor.groups();
    double whole = 0;
    // Shares are measured against the whole of the entire query, which needs a separate figure.
    // For other measures it stays 0 and group_value_text does not read it.
    if (query.measure == Measure::share) whole = executor.figure().whole;
    std::string by = query.group_column ? column_text(source, *query.group_column) : grain_name(query.grain);
    std::string by_name = query.group_column ? column_name(source, *query.group_column) : grain_name(query.grain);
    std::string within = query.within_column ? column_text(source, *query.within_column) : "";
    std::string title = measure_title(query, source) + " by " + by + (within.empty() ? "" : " in each " + within);
    Written written;
    used = 0;
    // Adds up only the groups the executor returned, so the interpretation line speaks of the
    // records behind the table.
    for (const GroupFigure& group : groups) used += group.records;
    // Must come before groups.front() is read further down, which needs at least one group.
    if (groups.empty()) {
        written.headline = "No record matches, so there is nothing to group.";
        return written;
    }
    std::string figure_column = measure_title(query, source);
    // Two headers for the same cells: `names` for the Markdown table, `columns` as the keys of the
    // JSON rows. Both must match `cells` in order and length, because cells are paired with keys
    // by position; a new column has to be inserted at the same place in all three.
    std::vector<std::string> names = {by_name, measure_title_as(query, source, column_name), "records"}, columns = {by, figure_column, "records"};
    if (query.within_column) {
        names.insert(names.begin(), column_name(source, *query.within_column));
        columns.insert(columns.begin(), within);
    }
    if (query.year_over_year) {
        names.insert(names.end(), {"a year earlier", "change"});
        columns.insert(columns.end(), {"a year earlier", "change"});
    }
    std::vector<std::vector<std::string>> rows;
    nlohmann::json table_rows = nlohmann::json::array(), points = nlohmann::json::array();
    for (const GroupFigure& group : groups) {
        std::string label = group_label(query, group.label);
        std::string value = group_value_text(query, group.value, whole);
        std::vector<std::string> cells = {label, value, grouped_integer(static_cast<std::int64_t>(group.records))};
        if (query.within_column) cells.insert(cells.begin(), group.within.empty() ? "(empty)" : group.within);
        if (query.year_over_year) {
            // Looks up the same bucket one year back: March 2024 searches for March 2023. Without
            // such a bucket both extra cells show "-", so a gap is not mistaken for zero.
            auto earlier = year_before.find(bucket_year_before(group.label));
            bool known = earlier != year_before.end();
            std::string change = known ? percent_change(group.value, earlier->second) : "";
            cells.push_back(known ? group_value_text(query, earlier->second, whole) : "-");
            // percent_change can give an empty text even when the earlier value is known; the cell
            // then shows "-" as well.
            cells.push_back(change.empty() ? "-" : change);
        }
        nlohmann::json row;
        // The record count stays a JSON number, while the other cells carry their formatted text.
        for (std::size_t i = 0; i < cells.size(); ++i) row[columns[i]] = columns[i] == "records" ? nlohmann::json(group.records) : nlohmann::json(cells[i]);
        table_rows.push_back(row);
        // Points carry plain numbers rounded to two decimals, so 12.3456 becomes 12.35. Within
        // groups, cells[0] is the outer group, since it was inserted at the front above.
        points.push_back({{"label", query.within_column ? cells[0] + " · " + label : label}, {"value", std::round(group.value * 100) / 100}});
        // The cells are moved away here, so the JSON row and the chart point have to be built
        // first.
        rows.push_back(std::move(cells));
    }
    const GroupFigure& first = groups.front();
    // Within groups there is no single leader, so the headline describes the table. A limit of 0
    // is worded as 5; this number is only text, as the cut itself is made by the executor.
    if (query.within_column)
        written.headline = title + ": " + std::string(query.ascending ? "lowest " : "top ") + std::to_string(query.limit > 0 ? query.limit : 5) +
                           " in each.";
    else if (query.limit > 0)
        written.headline = std::string(query.ascending ? "Lowest" : "Highest") + ": **" + markdown_text(group_label(query, first.label)) + "** with **" +
                           group_value_text(query, first.value, whole) + "**.";
    else
        written.headline = title + ": " + std::to_string(groups.size()) + " groups.";
    written.body = markdown_table(names, rows);
    written.components.push_back({{"type", "chart"}, {"title", title}, {"data", points}});
    written.components.push_back({{"type", "table"}, {"title", title}, {"columns", columns}, {"rows", table_rows}});
    return written;
}

// Ranks first and then fetches the full rows by position. `ranked` and `rows` must stay in the
// same order, because the headline labels the first row with the first position.
Written write_records(const AnalystQuery& query, const DatasetSource& source, const QueryExecutor& executor, std::size_t& used) {
    // Within groups the cap holds per group; the answer's bounds shorten a long table for the text.
    std::size_t limit = std::min(query.limit == 0 ? std::size_t{1} : query.limit, max_record_rows);
    std::vector<std::size_t> ranked = executor.ranked_records(limit);
    std::vector<std::vector<DatasetValue>> rows = executor.records(ranked);
    // Taken from the figure rather than from the rows listed, so the display limit does not set
    // the number of records reported.
    used = executor.figure().records;
    Written written;
    // Returns before rows.front() is read. The reason depends on the ranking: latest records need
    // a readable date, the others a value in the measured column.
    if (rows.empty()) {
        written.headline = "No record matches" + std::string(query.measure == Measure::latest_records ? " with a readable date." : " with a value to rank by.");
        return written;
    }
    std::vector<std::string> columns;
    for (const std::string& column : source.columns) columns.push_back(readable_column(column));
    std::vector<std::vector<std::string>> cells;
    nlohmann::json table_rows = nlohmann::json::array();
    for (const auto& row : rows) {
        std::vector<std::string> line;
        nlohmann::json object;
        // Each row must hold one cell for every source column, in the same order, as the cells are
        // read by column position.
        for (std::size_t column = 0; column < source.columns.size(); ++column) {
            // the ranked figure as figures are written elsewhere in the answer ("954", not "954.0")
            const DatasetValue& cell = row[column];
            std::string text = query.measure_column == column && cell.kind == DatasetValue::Kind::number ? grouped_number(cell.number) : cell.text;
            line.push_back(text);
            object[columns[column]] = text;
        }
        cells.push_back(line);
        table_rows.push_back(object);
    }
    std::string title = measure_title(query, source);
    std::string first = markdown_text(row_label(source, rows.front(), ranked.front()));
    // With a row per group no single record leads, so the headline points to the table. Otherwise
    // the first row is named, with its date for latest records and its measured value for the
    // largest or smallest; the matching column must be set.
    if (query.within_column)
        written.headline = title + " in each " + column_text(source, *query.within_column) + ": the first " + std::to_string(limit) + " of each, below.";
    else if (query.measure == Measure::latest_records)
        written.headline = title + ": **" + first + "** on " + markdown_text(rows.front()[*query.date_column].text) + ".";
    else
        written.headline = title + ": **" + first + "** with **" + grouped_number(rows.front()[*query.measure_column].number) + "**.";
    written.body = markdown_table(columns, cells);
    written.components.push_back({{"type", "table"}, {"title", title}, {"columns", columns}, {"rows", table_rows}});
    return written;
}

// The figures of each time bucket a year before the asked ones, for a year-over-year table.
YearBefore year_before(const AnalystQuery& query, const DatasetTable& table) {
    // The map stays empty unless a year-over-year table with time buckets was asked for, which
    // spares the second run of the query.
    YearBefore figures;
    if (!query.year_over_year || query.grain == TimeGrain::none) return figures;
    AnalystQuery earlier = query;
    // The limit is lifted because the top 3 months of this year need not be the top 3 of the year
    // before; a limited run could miss the buckets that are looked up.
    earlier.limit = 0;
    if (earlier.period) earlier.period = same_span_year_before(*earlier.period);
    // Without a period the earlier buckets are among all the buckets; with one, the span a year before holds them.
    for (const GroupFigure& group : QueryExecutor(table, earlier).groups()) figures[group.label] = group.value;
    return figures;
}

// Lowers only the first character, so column names further inside a title keep their case. The
// cast to unsigned char is needed because std::tolower is undefined for negative values, which
// non-ASCII bytes can give.
std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

// Offers the same options twice, as Markdown bullets and as a structured choice. It carries no
// query or findings, since nothing has been run yet.
AnalystAnswer clarification_answer(const Clarification& clarification) {
    AnalystAnswer answer;
    answer.markdown = clarification.question;
    for (const std::string& option : clarification.options) answer.markdown += "\n- " + option;
    answer.interaction = {{"kind", "choice"}, {"question", clarification.question}, {"options", clarification.options}};
    return answer;
}

// True when the result is neither a grouped table nor a list of records. answer_query adds a
// comparison with an earlier period only in that case.
bool reads_one_figure(const AnalystQuery& query) {
    return !query.group_column && query.grain == TimeGrain::none && query.measure != Measure::largest_record &&
           query.measure != Measure::smallest_record && query.measure != Measure::latest_records;
}

// Requires query.period, whose label goes into the finding even when compare_period supplies the
// earlier span. One executor serves both spans, so filters and measure are the same on either
// side.
Comparison compare_periods(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table) {
    QueryExecutor executor(table, query);
    Figure now = executor.figure(Span::asked), before = executor.figure(Span::previous);
    // Shares are compared as fractions, not by their parts: 30 of 120 against 20 of 100 is 0.25
    // against 0.20, a rise of a quarter, while the parts alone would suggest a half. A whole of 0
    // leaves the plain value, which avoids dividing by zero.
    double a = query.measure == Measure::share && now.whole ? now.value / now.whole : now.value;
    double b = query.measure == Measure::share && before.whole ? before.value / before.whole : before.value;
    std::string before_label = query.compare_period ? query.compare_period->label : query.period->previous_label;
    std::string change = percent_change(a, b);
    std::string direction = a > b ? "up" : a < b ? "down" : "unchanged";
    // The size of the change relative to the earlier value, regardless of direction. From 100 to
    // 125 gives 0.25 and rates "high", from 100 to 90 gives 0.10 and rates "medium", and anything
    // smaller is "low". An earlier value of 0 allows no division and counts as 1.
    double ratio = b == 0 ? 1 : std::fabs(a - b) / std::fabs(b);
    Comparison comparison;
    comparison.now = a;
    comparison.before = b;
    comparison.sentence = "Compared with " + before_label + ": " + figure_text(query, now) + " vs " + figure_text(query, before) +
                          (change.empty() ? "" : " (" + change + ")") + ".";
    // "up" or "down" already tells the direction, so the first character of the change is dropped.
    // The test for an empty change must come first, because substr(1) throws on an empty string.
    comparison.finding = {measure_title(query, source) + " " + direction + (change.empty() || direction == "unchanged" ? "" : " " + change.substr(1)) +
                              " in " + query.period->label + " vs " + before_label,
                          ratio >= 0.25 ? "high" : ratio >= 0.10 ? "medium" : "low"};
    comparison.component = metric(before_label, figure_text(query, before), "for comparison");
    return comparison;
}

// Begins with a space and has no full stop, because it is placed between "records" and the end of
// the sentence, as in " (based on the first 5,000 of 20,000 rows)".
std::string partial_note(const DatasetSource& source) {
    if (!source.partial()) return "";
    return " (based on the first " + grouped_integer(static_cast<std::int64_t>(source.record_count())) + " of " +
           grouped_integer(static_cast<std::int64_t>(source.total_rows)) + " rows)";
}

// Describes which records were asked for, for example "Orders with region North and amount over
// 100, all dates, in sales". The text serves both the interpretation line and the description of
// the metric components.
std::string query_scope(const AnalystQuery& query, const DatasetSource& source) {
    std::string text = noun_of(source);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    for (std::size_t i = 0; i < query.filters.size(); ++i) text += (i == 0 ? " with " : " and ") + filter_text(query.filters[i], source);
    return text + ", " + period_text(query, source, Span::asked) + ", in " + markdown_text(source.name);
}

// `lead` is put in front of the interpretation and may be empty. The Markdown is assembled as
// headline, comparison, tables and interpretation, in that order.
AnalystAnswer answer_query(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table, const std::string& lead) {
    QueryExecutor executor(table, query);
    std::string scope = query_scope(query, source);
    std::size_t used = 0;
    Written written;
    bool records = query.measure == Measure::largest_record || query.measure == Measure::smallest_record || query.measure == Measure::latest_records;
    // Record measures are tested first, so a query that also has a group column still lists
    // records. Grouping comes before range for the same reason: the single-figure writers expect
    // an ungrouped query.
    if (records) written = write_records(query, source, executor, used);
    else if (query.group_column || query.grain != TimeGrain::none) written = write_groups(query, source, executor, year_before(query, table), used);
    else if (query.measure == Measure::range) written = write_range(query, source, table, scope, used);
    else written = write_figure(query, source, executor, scope, used);

    std::string stored = grouped_integer(static_cast<std::int64_t>(source.record_count()));
    // A plain count leaves this out, since the numbers that follow already are the count: "34 of
    // 40 records" against "total amount over 34 of 40 records".
    std::string measured = query.measure == Measure::count ? "" : lower_first(measure_title(query, source)) + " over ";
    std::string interpretation = (lead.empty() ? "" : lead + " ") + scope + ": " + measured + grouped_integer(static_cast<std::int64_t>(used)) + " of " + stored + " records" +
                                 partial_note(source) + "." + conversion_note(query, source);
    AnalystAnswer answer;
    answer.markdown = written.headline;
    // Has to run before rich_response is built, which copies the components. The sentence goes
    // into the Markdown only; the summary below keeps the bare headline.
    if (query.compare && reads_one_figure(query)) {
        Comparison comparison = compare_periods(query, source, table);
        answer.markdown += " " + comparison.sentence;
        answer.findings.push_back(comparison.finding);
        written.components.push_back(comparison.component);
    }
    if (!written.body.empty()) answer.markdown += "\n\n" + written.body;
    answer.markdown += "\n\n" + interpretation;
    nlohmann::json query_json = query_to_json(query, source);
    // Added before the JSON is copied into both rich_response and answer.query, so the two carry
    // the same interpretation and record counts.
    query_json["interpretation"] = interpretation;
    // The total is never below the stored count: with 40 stored rows and total_rows at 0 it is 40.
    query_json["records"] = {{"used", used}, {"stored", source.record_count()}, {"total", std::max(source.total_rows, source.record_count())}};
    answer.rich_response = {{"title", measure_title(query, source)},
                            {"period", query.period ? query.period->label : "All stored records"},
                            {"summary", written.headline},
                            {"components", written.components},
                            {"query", query_json}};
    answer.source_names.push_back(source.name);
    answer.query = query_json;
    return answer;
}

}  // namespace halvex
