#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/analyst_query.h"
#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/units.h"

namespace halvex {

// The unit a numeric column's name ends with ("kg" for "Weight Kg", "EUR" for "fuel_cost_eur"); none
// when its name has none.
std::optional<MeasurementUnit> column_unit(const ColumnVocabulary& vocabulary, std::size_t column);

// Whether a numeric column's values add up to a meaningful total: not for a column in percent
// ("bounce_rate_pct") nor one named as an average ("avg_time_on_page_sec"), whose figure is their average.
bool column_adds_up(const ColumnVocabulary& vocabulary, std::size_t column);

// An unused unit word at `at` ("tonnes", "km", "€"); none otherwise.
std::optional<MeasurementUnit> unit_at(const QuestionText& text, std::size_t at);

// A column that an amount in the question's unit is about, with the factor that turns such amounts
// into the column's own unit ("10 tonnes" -> cargo_weight_kg, 1000).
struct UnitColumn {
    std::size_t column = 0;
    double factor = 1;
};

// The numeric columns measured in `unit` itself when there are any ("km" picks distance_km over
// length_cm), else those measured in what it measures (the same currency for money), each with the
// factor from `unit` into its own unit.
std::vector<UnitColumn> columns_measured_like(const ColumnVocabulary& vocabulary, const MeasurementUnit& unit);

// How a question's own unit for its measure reads ("average duration in hours" over duration_minutes).
struct MeasureUnit {
    std::optional<Clarification> ask;  // a unit the column cannot be given in, with the columns that can
    std::string problem;               // ... and when no column can
};

// Reads "in <unit>" left unused after the measure: the same unit as the column's is taken as said;
// one that converts sets the query's scale and unit; one that does not is asked back or explained,
// never dropped. Marks the words it reads as used.
MeasureUnit read_measure_unit(QuestionText& text, const ColumnVocabulary& vocabulary, AnalystQuery& query);

}  // namespace halvex
