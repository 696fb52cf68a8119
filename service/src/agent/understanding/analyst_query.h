#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/date_period.h"
#include "datasets/organisation_records.h"

namespace halvex {

// What is computed over the selected records.
enum class Measure { count, count_distinct, sum, average, minimum, maximum, share, largest_record, smallest_record, latest_records, percentile, range };

enum class FilterOp { equals, not_equals, one_of, not_one_of, greater, less, at_least, at_most, between, contains, is_empty, is_not_empty };

// One condition on a column. Text conditions compare without letter case; numeric ones use `numbers`.
struct QueryFilter {
    std::size_t column = 0;
    FilterOp op = FilterOp::equals;
    std::vector<std::string> values;  // as the data spells them (equals, one_of, contains)
    std::vector<double> numbers;      // comparisons: one number, two for between
};

// Calendar buckets of a date column.
enum class TimeGrain { none, day, week, month, quarter, year };

// What a ratio divides by ("revenue per order", "cost per kg", "orders per month", "tickets per agent"):
// the records, a numeric column's total, a column's distinct values, or the calendar buckets of the
// date column that hold records.
struct RatioDivisor {
    Measure measure = Measure::count;   // count, sum or count_distinct
    std::optional<std::size_t> column;  // sum: a numeric column; count_distinct: any column
    TimeGrain grain = TimeGrain::none;  // set: buckets of the query's date column
    double scale = 1;                   // the divisor times this: a unit of its own ("per tonne" over kg: 0.001, "per 100 km": 0.01)
    std::string unit;                   // that unit as the answer writes it ("tonne", "100 km"); empty: the column's own
};

// One question as the analyst understood it: exactly what it computes and reports.
struct AnalystQuery {
    std::string dataset;                     // the source's name
    Measure measure = Measure::count;
    std::optional<std::size_t> measure_column;  // numeric column (sum .. largest record), any column for count_distinct
    std::vector<QueryFilter> filters;
    std::optional<std::size_t> date_column;  // set with a period or a time grain
    std::optional<DatePeriod> period;
    std::optional<std::size_t> group_column;
    TimeGrain grain = TimeGrain::none;
    bool ascending = false;                  // ranking order of groups or records
    std::size_t limit = 0;                   // top/bottom N groups, N records; 0 = all
    bool compare = false;                    // also compute the comparison period
    std::optional<DatePeriod> compare_period;  // a named one; otherwise the period's previous span
    bool explain_change = false;             // a "why" question: check the premise, then look for causes
    int expected_direction = 0;              // the change the question assumes: -1 a drop, +1 a rise, 0 none
    double percentile = 50;                  // Measure::percentile: which one, 0 to 100 (50 the median)
    std::optional<RatioDivisor> per;         // the measure divided by this ("per order")
    std::optional<std::size_t> within_column;  // groups ranked within each value of this column ("in each region")
    bool year_over_year = false;             // time buckets set against the same bucket a year earlier
    double scale = 1;                        // the measured values times this: a unit the question asks for ("in hours" over minutes: 1/60)
    std::string unit;                        // that unit as the answer writes it ("hours"); empty: the column's own
};

// The query as the structured result carries it and as a conversation keeps it: columns by name.
nlohmann::json query_to_json(const AnalystQuery& query, const DatasetSource& source);
// Reads a kept query back against the source it names; none when the source or a column is gone.
std::optional<AnalystQuery> query_from_json(const nlohmann::json& json, const OrganisationRecords& records);

std::string measure_name(Measure measure);
std::string grain_name(TimeGrain grain);
std::string filter_op_name(FilterOp op);

}  // namespace halvex
