/*
 * Runs one query over a DatasetTable by composing SQL and reading the rows back as figures,
 * groups, dates or records. Most methods join the same parts: where() gives the conditions with
 * their bound values, tables() the source of the columns, and measure_expression() the aggregate.
 * Percentiles are the exception: their values are fetched in order and interpolated in C++.
 * Placeholders are positional, so values must be added in the order their "?" appear in the text.
 * Numbers are stored as real, dates as integer milliseconds and empty cells as NULL, and the
 * typeof() checks rest on that.
 */
#include "agent/execution/query_executor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace halvex {

namespace {

using T = DatasetTable;

// These measures work on numeric cells alone, so figure() counts those cells apart from the
// records.
bool numeric_measure(Measure measure) {
    return measure == Measure::sum || measure == Measure::average || measure == Measure::minimum || measure == Measure::maximum ||
           measure == Measure::largest_record || measure == Measure::smallest_record;
}

// Without an ELSE the CASE gives NULL for text and dates, which the aggregates skip. Otherwise
// SQLite would add text as 0 and a date as its milliseconds.
std::string numeric(std::size_t column) { return "CASE WHEN typeof(" + T::typed(column) + ") = 'real' THEN " + T::typed(column) + " END"; }

// A count of 3 gives "?, ?, ?". A count of 0 gives no text, and SQLite accepts the empty list "IN
// ()" that results.
std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// Whole seconds of a date column's milliseconds, rounded down also before 1970.
std::string seconds_of(std::size_t column) {
    std::string v = T::typed(column);
    // SQLite division drops the fraction towards zero: -1500 / 1000 is -1, and the negative
    // remainder takes off one more, giving -2.
    return "(" + v + " / 1000 - (" + v + " % 1000 < 0))";
}

// The calendar bucket of a date column's value: "2026-03-10", the week's Monday, "2026-03", "2026-Q1", "2026".
std::string bucket_of(std::size_t date_column, TimeGrain grain) {
    std::string at = seconds_of(date_column) + ", 'unixepoch'";
    switch (grain) {
        case TimeGrain::day: return "strftime('%Y-%m-%d', " + at + ")";
        // 'weekday 0' moves forward to Sunday, or stays on one, and six days back is the Monday:
        // Tuesday 2026-03-10 goes to 2026-03-15 and then to 2026-03-09.
        case TimeGrain::week: return "date(" + at + ", 'weekday 0', '-6 days')";
        // Integer division maps months to quarters: March is (3 + 2) / 3 = 1 and October (10 + 2)
        // / 3 = 4.
        case TimeGrain::quarter: return "strftime('%Y', " + at + ") || '-Q' || ((CAST(strftime('%m', " + at + ") AS INTEGER) + 2) / 3)";
        case TimeGrain::year: return "strftime('%Y', " + at + ")";
        default: return "strftime('%Y-%m', " + at + ")";
    }
}

}  // namespace

// `sorted` must be ascending. The percentile's place among the values is (size - 1) * percentile /
// 100, and a place between two values is interpolated. An empty list gives 0, so callers have to
// tell "no values" apart themselves.
double interpolated_percentile(const std::vector<double>& sorted, double percentile) {
    if (sorted.empty()) return 0;
    percentile = std::clamp(percentile, 0.0, 100.0);
    double rank = (static_cast<double>(sorted.size()) - 1) * percentile / 100;
    std::size_t below = static_cast<std::size_t>(rank);
    // Covers the 100th percentile and a single value, where there is no next value to read.
    if (below + 1 >= sorted.size()) return sorted.back();
    // A whole percentile weighs the two closest values by whole hundredths, so that a figure halfway
    // between two decimals is not pushed over by the rounding of a fraction.
    double hundredths = (static_cast<double>(sorted.size()) - 1) * percentile - static_cast<double>(below) * 100;
    if (hundredths == 50) return (sorted[below] + sorted[below + 1]) / 2;
    // For 10, 20, 30, 40 and percentile 90 the place is 2.7, so `below` is 2 and `hundredths` 70:
    // (30 * 30 + 40 * 70) / 100 = 37.
    if (percentile == std::floor(percentile)) return (sorted[below] * (100 - hundredths) + sorted[below + 1] * hundredths) / 100;
    return sorted[below] + (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

// Without filters only the period remains as a condition, which is what the whole of a share is
// measured over. The text is empty when nothing applies, so callers that add a condition choose
// between WHERE and AND.
QueryExecutor::Clause QueryExecutor::where(Span span, bool with_filters) const {
    Clause clause;
    std::vector<std::string> conditions;
    if (with_filters) {
        for (const QueryFilter& filter : m_query.filters) {
            std::string t = T::lowered(filter.column), v = T::typed(filter.column);
            // SQLite sorts all text above all numbers, so without the type check "> 5" would also
            // match text cells.
            std::string number = "typeof(" + v + ") = 'real' AND " + v;
            auto lowered_values = [&clause, &filter] {
                for (const std::string& value : filter.values) {
                    std::string lower = value;
                    // The values are lowered because they are compared with the lowered column,
                    // which makes text filters ignore case.
                    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    clause.parameters.emplace_back(lower);
                }
            };
            auto numbers = [&clause, &filter] {
                for (double n : filter.numbers) clause.parameters.emplace_back(n);
            };
            switch (filter.op) {
                case FilterOp::equals:
                case FilterOp::one_of:
                    conditions.push_back(t + " IN (" + placeholders(filter.values.size()) + ")");
                    lowered_values();
                    break;
                case FilterOp::not_equals:
                case FilterOp::not_one_of:
                    // NOT IN gives NULL for an empty cell, which would drop the record; the IS
                    // NULL test keeps it, since an empty cell does not equal the value.
                    conditions.push_back("(" + t + " IS NULL OR " + t + " NOT IN (" + placeholders(filter.values.size()) + "))");
                    lowered_values();
                    break;
                // Each comparison has one "?", so the filter must carry exactly one number, and
                // `between` exactly two. Another count would shift the values bound after it.
                case FilterOp::greater: conditions.push_back(number + " > ?"); numbers(); break;
                case FilterOp::less: conditions.push_back(number + " < ?"); numbers(); break;
                case FilterOp::at_least: conditions.push_back(number + " >= ?"); numbers(); break;
                case FilterOp::at_most: conditions.push_back(number + " <= ?"); numbers(); break;
                case FilterOp::between: conditions.push_back(number + " BETWEEN ? AND ?"); numbers(); break;
                case FilterOp::contains:
                    // instr takes "%" and "_" as plain characters, which LIKE would read as
                    // wildcards. It needs exactly one value.
                    conditions.push_back("instr(" + t + ", ?) > 0");
                    lowered_values();
                    break;
                case FilterOp::is_empty: conditions.push_back(v + " IS NULL"); break;
                case FilterOp::is_not_empty: conditions.push_back(v + " IS NOT NULL"); break;
            }
        }
    }
    if (m_query.period && m_query.date_column) {
        std::string v = T::typed(*m_query.date_column);
        const DatePeriod& period = *m_query.period;
        std::int64_t start = period.start_ms, end = period.end_ms;
        // A period named for comparison goes before the previous one worked out from the asked
        // period.
        if (span == Span::previous && m_query.compare_period) start = m_query.compare_period->start_ms, end = m_query.compare_period->end_ms;
        else if (span == Span::previous) start = period.previous_start_ms, end = period.previous_end_ms;
        // "+" keeps SQLite from reading a wide range through the date index, where a scan is faster.
        std::string ranged = m_table.scan_faster(*m_query.date_column, start, end) ? "+" + v : v;
        // The end is not included, so a record on the border of two adjoining periods counts in
        // one of them only.
        conditions.push_back("typeof(" + v + ") = 'integer' AND " + ranged + " >= ? AND " + ranged + " < ?");
        clause.parameters.emplace_back(start);
        clause.parameters.emplace_back(end);
    }
    for (std::size_t i = 0; i < conditions.size(); ++i) clause.sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    return clause;
}

// Lists the columns the query's expressions read, as from() learns of them only here. An
// expression that starts using another query column needs it added to this list.
std::string QueryExecutor::tables() const {
    std::vector<std::size_t> columns;
    for (const QueryFilter& filter : m_query.filters) columns.push_back(filter.column);
    for (const auto& column : {m_query.measure_column, m_query.date_column, m_query.group_column, m_query.within_column})
        if (column) columns.push_back(*column);
    if (m_query.per && m_query.per->column) columns.push_back(*m_query.per->column);
    return m_table.from(columns);
}

// TOTAL gives 0.0 when there is no number to add, while AVG, MIN and MAX give NULL, which figure()
// reports as undefined. Measures that read a column need measure_column to be set.
std::string QueryExecutor::base_expression() const {
    switch (m_query.measure) {
        case Measure::count_distinct: return "COUNT(DISTINCT " + T::lowered(*m_query.measure_column) + ")";
        case Measure::sum: return "TOTAL(" + numeric(*m_query.measure_column) + ")";
        case Measure::average: return "AVG(" + numeric(*m_query.measure_column) + ")";
        case Measure::minimum: return "MIN(" + numeric(*m_query.measure_column) + ")";
        case Measure::maximum: return "MAX(" + numeric(*m_query.measure_column) + ")";
        case Measure::share: return m_query.measure_column ? "TOTAL(" + numeric(*m_query.measure_column) + ")" : "COUNT(*)";
        default: return "COUNT(*)";
    }
}

std::string QueryExecutor::divisor_expression() const {
    const RatioDivisor& per = *m_query.per;
    // Counts only the calendar units that hold a dated record: records on three different days
    // make a divisor of 3, however long the period is.
    if (per.grain != TimeGrain::none)
        return "COUNT(DISTINCT CASE WHEN typeof(" + T::typed(*m_query.date_column) + ") = 'integer' THEN " + bucket_of(*m_query.date_column, per.grain) +
               " END)";
    if (per.measure == Measure::sum) return "TOTAL(" + numeric(*per.column) + ")";
    if (per.measure == Measure::count_distinct) return "COUNT(DISTINCT " + T::lowered(*per.column) + ")";
    return "COUNT(*)";
}

// The measure in the units the question asks for: its values and a ratio's divisor times their factors.
std::string QueryExecutor::measure_expression() const {
    auto scaled = [](const std::string& sql, double scale) {
        char factor[32];
        // 17 significant digits are enough to bring a double back unchanged from text.
        std::snprintf(factor, sizeof factor, "%.17g", scale);
        return scale == 1 ? sql : "(" + sql + ") * " + factor;
    };
    if (!m_query.per) return scaled(base_expression(), m_query.scale);
    // The "* 1.0" avoids integer division of two counts, so 7 over 2 is 3.5 and not 3. NULLIF
    // turns a zero divisor into NULL, which makes the ratio undefined.
    return "(" + scaled(base_expression(), m_query.scale) + ") * 1.0 / NULLIF(" + scaled(divisor_expression(), m_query.per->scale) + ", 0)";
}

std::string QueryExecutor::group_key() const {
    // Groups are formed on the lowered text, so one group may hold "ACME" and "Acme"; MIN picks a
    // single original spelling as its label. Records without a value share the label ''.
    if (m_query.group_column) return "COALESCE(MIN(" + T::original(*m_query.group_column) + "), '')";
    return bucket_of(*m_query.date_column, m_query.grain);
}

std::string QueryExecutor::within_key() const { return "COALESCE(MIN(" + T::original(*m_query.within_column) + "), '')"; }

Figure QueryExecutor::figure(Span span) const {
    if (m_query.measure == Measure::percentile) return percentile_figure(span);
    Figure figure;
    // With 10 records of which 7 hold a number, `measured` is 7 for a sum or an average, and 10
    // for a plain count.
    std::string measured = m_query.measure_column && numeric_measure(m_query.measure) ? "COUNT(" + numeric(*m_query.measure_column) + ")"
                                                                                      : "COUNT(*)";
    std::string parts = m_query.per ? ", " + base_expression() + ", " + divisor_expression() : "";
    Clause clause = where(span, true);
    // An aggregate without GROUP BY gives exactly one row even when no record matches, so rows[0]
    // exists. `parts` adds columns 3 and 4 only for a ratio, and both are unscaled.
    auto rows = m_table.select("SELECT " + measure_expression() + ", COUNT(*), " + measured + parts + " FROM " + tables() + clause.sql,
                               clause.parameters);
    figure.defined = !sql_null(rows[0][0]);
    figure.value = sql_number(rows[0][0]);
    figure.records = static_cast<std::size_t>(sql_number(rows[0][1]));
    figure.measured = static_cast<std::size_t>(sql_number(rows[0][2]));
    if (m_query.per) {
        figure.numerator = sql_number(rows[0][3]);
        figure.divisor = sql_number(rows[0][4]);
    }
    if (m_query.measure == Measure::share) {
        // Drops the filters but keeps the period, so the share is taken of all the records of the
        // same time.
        Clause all = where(span, false);
        figure.whole = sql_number(m_table.select("SELECT " + measure_expression() + " FROM " + tables() + all.sql, all.parameters)[0][0]);
    }
    return figure;
}

std::vector<GroupFigure> QueryExecutor::groups(Span span) const {
    if (m_query.measure == Measure::percentile) return percentile_groups(span);
    if (m_query.within_column && m_query.group_column) return ranked_within(span);
    Clause clause = where(span, true);
    std::string key = m_query.group_column ? T::lowered(*m_query.group_column) : group_key();
    std::string sql = "SELECT " + group_key() + ", " + measure_expression() + ", COUNT(*) FROM " + tables() + clause.sql;
    // Records without a date have no calendar bucket and would form a group of their own.
    if (!m_query.group_column) sql += (clause.sql.empty() ? " WHERE " : " AND ") + std::string("typeof(") + T::typed(*m_query.date_column) + ") = 'integer'";
    // "1" is the first selected column, the bucket itself. A column groups by its lowered text
    // instead, because its label is an aggregate and cannot be grouped on.
    sql += " GROUP BY " + (m_query.group_column ? key : std::string("1"));
    // A time series stays in calendar order unless a limit asks for the top buckets; those and
    // column groups are ranked by the measure, ties by label.
    if (m_query.group_column || m_query.limit > 0)
        sql += std::string(" ORDER BY 2 ") + (m_query.ascending ? "ASC" : "DESC") + ", 1";
    else
        sql += " ORDER BY 1";
    if (m_query.limit > 0) {
        sql += " LIMIT ?";
        clause.parameters.emplace_back(static_cast<std::int64_t>(m_query.limit));
    }
    std::vector<GroupFigure> groups;
    for (const auto& row : m_table.select(sql, clause.parameters))
        groups.push_back({"", sql_text(row[0]), sql_number(row[1]), static_cast<std::size_t>(sql_number(row[2]))});
    return groups;
}

// The first `limit` groups (5 without one) of each value of the within-column, ranked by the measure.
std::vector<GroupFigure> QueryExecutor::ranked_within(Span span) const {
    Clause clause = where(span, true);
    std::string order = m_query.ascending ? " ASC" : " DESC";
    // The window function runs after GROUP BY, so it ranks finished groups and starts again at 1
    // for each within-value. With a limit of 2, each within-value keeps the groups with r of 1 and
    // 2. Ties go by the lowered group name, which keeps the choice steady between runs.
    std::string sql = "SELECT w, g, m, n FROM (SELECT " + within_key() + " AS w, " + group_key() + " AS g, " + measure_expression() +
                      " AS m, COUNT(*) AS n, ROW_NUMBER() OVER (PARTITION BY " + T::lowered(*m_query.within_column) + " ORDER BY " +
                      measure_expression() + order + ", " + T::lowered(*m_query.group_column) + ") AS r FROM " + tables() + clause.sql +
                      " GROUP BY " + T::lowered(*m_query.within_column) + ", " + T::lowered(*m_query.group_column) + ") WHERE r <= ? ORDER BY w, r";
    clause.parameters.emplace_back(static_cast<std::int64_t>(m_query.limit > 0 ? m_query.limit : 5));
    std::vector<GroupFigure> groups;
    for (const auto& row : m_table.select(sql, clause.parameters))
        groups.push_back({sql_text(row[0]), sql_text(row[1]), sql_number(row[2]), static_cast<std::size_t>(sql_number(row[3]))});
    return groups;
}

Figure QueryExecutor::percentile_figure(Span span) const {
    Clause clause = where(span, true);
    std::vector<double> values;
    Figure figure;
    // Sorted by x because interpolated_percentile needs ascending values. Cells without a number
    // come back as NULL: they count as records but not as values.
    for (const auto& row : m_table.select("SELECT " + numeric(*m_query.measure_column) + " AS x FROM " + tables() + clause.sql + " ORDER BY x",
                                          clause.parameters)) {
        ++figure.records;
        if (!sql_null(row[0])) values.push_back(sql_number(row[0]));
    }
    figure.measured = values.size();
    figure.defined = !values.empty();
    figure.value = interpolated_percentile(values, m_query.percentile) * m_query.scale;
    return figure;
}

// Sorting by key and then by value puts a group's rows next to each other with their numbers
// ascending, so one pass can collect the groups and interpolate each.
std::vector<GroupFigure> QueryExecutor::percentile_groups(Span span) const {
    Clause clause = where(span, true);
    bool by_column = m_query.group_column.has_value();
    std::string key = by_column ? T::lowered(*m_query.group_column) : bucket_of(*m_query.date_column, m_query.grain);
    std::string label = by_column ? "COALESCE(" + T::original(*m_query.group_column) + ", '')" : key;
    std::string sql = "SELECT " + key + " AS k, " + label + ", " + numeric(*m_query.measure_column) + " AS x FROM " + tables() + clause.sql;
    if (!by_column) sql += (clause.sql.empty() ? " WHERE " : " AND ") + std::string("typeof(") + T::typed(*m_query.date_column) + ") = 'integer'";
    sql += " ORDER BY k, x";
    struct Members {
        std::string label;
        std::vector<double> values;
        std::size_t records = 0;
    };
    std::vector<Members> members;
    std::string last_key;
    for (const auto& row : m_table.select(sql, clause.parameters)) {
        std::string row_key = sql_text(row[0]);
        // The empty() test is needed because last_key starts as empty text, which may also be the
        // first row's key.
        if (members.empty() || row_key != last_key) members.push_back({sql_text(row[1]), {}, 0});
        last_key = row_key;
        ++members.back().records;
        if (!sql_null(row[2])) members.back().values.push_back(sql_number(row[2]));
    }
    std::vector<GroupFigure> groups;
    // A group without any number has no percentile and is left out; otherwise its record count
    // includes the rows without a number.
    for (const Members& group : members)
        if (!group.values.empty()) groups.push_back({"", group.label, interpolated_percentile(group.values, m_query.percentile) * m_query.scale, group.records});
    // The same ordering rule as in groups(), applied here because the percentiles are not known to
    // SQL. The stable sort leaves ties in key order, and the cut must come after it.
    if (by_column || m_query.limit > 0)
        std::stable_sort(groups.begin(), groups.end(), [this](const GroupFigure& a, const GroupFigure& b) {
            return m_query.ascending ? a.value < b.value : a.value > b.value;
        });
    if (m_query.limit > 0 && groups.size() > m_query.limit) groups.resize(m_query.limit);
    return groups;
}

// Gives row ids, which records() turns into rows. The `limit` passed in counts here, not the
// query's own.
std::vector<std::size_t> QueryExecutor::ranked_records(std::size_t limit) const {
    Clause clause = where(Span::asked, true);
    std::string v, order;
    if (m_query.measure == Measure::latest_records) {
        v = T::typed(*m_query.date_column);
        // row_id settles ties, so equal dates always come in stored order. The query's `ascending`
        // matters only on this branch; for numbers the measure itself sets the direction.
        order = v + (m_query.ascending ? " ASC" : " DESC") + ", row_id";
        clause.sql += (clause.sql.empty() ? " WHERE " : " AND ") + std::string("typeof(") + v + ") = 'integer'";
    } else {
        v = T::typed(*m_query.measure_column);
        order = v + (m_query.measure == Measure::smallest_record ? " ASC" : " DESC") + ", row_id";
        clause.sql += (clause.sql.empty() ? " WHERE " : " AND ") + std::string("typeof(") + v + ") = 'real'";
    }
    std::string sql;
    if (m_query.within_column) {
        // the first `limit` records of each value of the within-column ("the 2 longest trips for each vehicle")
        std::string within = T::lowered(*m_query.within_column);
        // Numbers the records within each value, then sorts by value and rank, so the records of
        // one value stay together.
        sql = "SELECT row_id FROM (SELECT row_id, " + within + " AS w, ROW_NUMBER() OVER (PARTITION BY " + within + " ORDER BY " + order +
              ") AS r FROM " + tables() + clause.sql + ") WHERE r <= ? ORDER BY w, r";
    } else {
        sql = "SELECT row_id FROM " + tables() + clause.sql + " ORDER BY " + order + " LIMIT ?";
    }
    // Bound last, as both forms of the SQL end with its "?". A limit of 0 gives no records in
    // either form.
    clause.parameters.emplace_back(static_cast<std::int64_t>(limit));
    std::vector<std::size_t> rows;
    for (const auto& row : m_table.select(sql, clause.parameters)) rows.push_back(static_cast<std::size_t>(sql_number(row[0])));
    return rows;
}

DateSpan QueryExecutor::date_span(std::size_t column) const {
    Clause clause = where(Span::asked, true);
    std::string v = T::typed(column);
    // Builds its own list instead of calling tables(), because `column` need not be one the query
    // uses; the filter and date columns are there for the conditions of where().
    std::vector<std::size_t> columns = {column};
    for (const QueryFilter& filter : m_query.filters) columns.push_back(filter.column);
    if (m_query.date_column) columns.push_back(*m_query.date_column);
    auto row = m_table.select("SELECT MIN(" + v + "), MAX(" + v + "), COUNT(" + v + ") FROM " + m_table.from(columns) + clause.sql +
                                  (clause.sql.empty() ? " WHERE " : " AND ") + "typeof(" + v + ") = 'integer'",
                              clause.parameters)[0];
    // When no date matches, MIN and MAX are NULL and the count is 0, so the count has to be looked
    // at before the two dates.
    return {static_cast<std::int64_t>(sql_number(row[0])), static_cast<std::int64_t>(sql_number(row[1])), static_cast<std::size_t>(sql_number(row[2]))};
}

std::vector<MeasuredRecord> QueryExecutor::measured_records(Span span) const {
    Clause clause = where(span, true);
    std::string value = numeric(*m_query.measure_column);
    std::vector<MeasuredRecord> records;
    // SQLite lets WHERE use the alias x, so the expression is not repeated. The values are as
    // stored, without the query's scale, and come in row order.
    for (const auto& row : m_table.select("SELECT row_id, " + value + " AS x FROM " + tables() + clause.sql +
                                              (clause.sql.empty() ? " WHERE " : " AND ") + "x IS NOT NULL ORDER BY row_id",
                                          clause.parameters))
        records.push_back({static_cast<std::size_t>(sql_number(row[0])), sql_number(row[1])});
    return records;
}

std::vector<std::vector<DatasetValue>> QueryExecutor::records(const std::vector<std::size_t>& row_ids) const { return m_table.records(row_ids); }

}  // namespace halvex
