#pragma once

#include <optional>

#include "agent/understanding/analyst_query.h"
#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/query_parser.h"

namespace halvex {

// How "per" reads in a question.
struct RatioReading {
    std::optional<RatioDivisor> divisor;  // set: the question asks for a ratio
    bool counts_records = false;          // the record noun before "per" ("orders per month"): the ratio counts records
    std::optional<Clarification> ask;     // "tickets per agent": a breakdown or an average, asked back
    std::string problem;                  // a unit no column is measured in
    // "speed in km/h", "consumption in litres per 100 km": the unit names the column divided too
    std::optional<std::size_t> numerator;
    double numerator_scale = 1;
    std::string numerator_unit;
};

// Reads "X per Y" as a ratio when Y cannot be a breakdown or the question averages over it:
// - per the record noun ("revenue per order") divides by the records;
// - per a numeric column ("cost per kg") divides by its total;
// - with "average" ("average revenue per month", "tickets per month on average") per a time unit
//   divides by the months (weeks, ...) holding records; "average orders per customer" divides the
//   records by the column's distinct values.
// "<records> per <column>" without "average" or a measure word could be either a breakdown or an
// average, so it is asked back. Any other "per" is left to the grouping ("total amount per region",
// "average score per agent").
// Units stand for the columns measured in them: "per tonne" divides by the total of the column in kg
// converted to tonnes, "per 100 km" by the kilometres over 100, and "in km/h" or "in litres per
// 100 km" names both totals of the ratio.
// Marks the tokens it reads as used.
RatioReading read_ratio(QuestionText& text, const ColumnVocabulary& vocabulary);

}  // namespace halvex
