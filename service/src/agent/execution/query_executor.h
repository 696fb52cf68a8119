#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/analyst_query.h"
#include "datasets/dataset_table.h"

namespace halvex {

// Which span of time a figure covers.
enum class Span { asked, previous };

// One figure over the selected records.
struct Figure {
    double value = 0;
    bool defined = true;       // false for an average, minimum or maximum of no values
    std::size_t records = 0;   // records selected
    std::size_t measured = 0;  // of those, records holding a value of the measure column
    double whole = 0;          // share: the figure of all records of the span
    double numerator = 0;      // a ratio: the figure divided ...
    double divisor = 0;        // ... by this (records, a total, distinct values or calendar buckets)
};

// One group: a column's value (empty for missing) or a calendar bucket ("2026-03", "2026-Q1", ...).
struct GroupFigure {
    std::string within;  // the value of the query's within-column the group is ranked in; empty without one
    std::string label;
    double value = 0;
    std::size_t records = 0;
};

// The first and last date of a date column, and how many records hold one.
struct DateSpan {
    std::int64_t first_ms = 0, last_ms = 0;
    std::size_t dated = 0;
};

// A selected record and its number in the measure column.
struct MeasuredRecord {
    std::size_t row = 0;
    double value = 0;
};

// The percentile of ascending values, interpolated linearly between the two nearest ranks (the median
// of an even count is the mean of the middle two); 0 for no values.
double interpolated_percentile(const std::vector<double>& sorted, double percentile);

// Runs an AnalystQuery as SQL over one dataset table (a kept file's table in place, or a private copy). The SQL text is built from the query's shape
// only (positional column names and fixed keywords); every value from the question is bound.
class QueryExecutor {
public:
    QueryExecutor(const DatasetTable& table, const AnalystQuery& query) : m_table(table), m_query(query) {}

    Figure figure(Span span = Span::asked) const;
    std::vector<GroupFigure> groups(Span span = Span::asked) const;
    // Row indexes of the selected records, ranked by the measure column (or newest first), at most `limit`
    // (of each value of the within-column when the query has one).
    std::vector<std::size_t> ranked_records(std::size_t limit) const;
    // The span of dates of `column` among the selected records.
    DateSpan date_span(std::size_t column) const;
    // Every selected record holding a number in the measure column, in row order (for a change's
    // unusual records).
    std::vector<MeasuredRecord> measured_records(Span span) const;
    // The source's rows with these row indexes, in that order.
    std::vector<std::vector<DatasetValue>> records(const std::vector<std::size_t>& row_ids) const;

private:
    struct Clause {
        std::string sql;
        std::vector<SqlValue> parameters;
    };
    Clause where(Span span, bool with_filters) const;
    std::string tables() const;  // the parts of the table holding the columns the query uses
    std::string measure_expression() const;
    std::string base_expression() const;     // the measure before a ratio divides it
    std::string divisor_expression() const;  // what a ratio divides by
    std::string group_key() const;
    std::string within_key() const;
    // Percentiles are interpolated between the ordered values of each group (SQLite has no function).
    Figure percentile_figure(Span span) const;
    std::vector<GroupFigure> percentile_groups(Span span) const;
    std::vector<GroupFigure> ranked_within(Span span) const;

    const DatasetTable& m_table;
    const AnalystQuery& m_query;
};

}  // namespace halvex
