#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "agent/date_period.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Rows whose text column equals one value (letter case ignored).
struct ValueFilter {
    std::size_t column = 0;
    std::string value;  // as the data spells it
};

// Which rows of one source a question is about.
struct RowSelection {
    std::vector<ValueFilter> filters;
    std::optional<std::size_t> date_column;  // required when `period` is set
    std::optional<DatePeriod> period;
};

// The indexes of the rows that pass every filter and lie in the period (`previous`: its previous span).
std::vector<std::size_t> select_rows(const DatasetSource& source, const RowSelection& selection, bool previous = false);

struct Total {
    double sum = 0;
    std::size_t values = 0;  // rows that held a number in the column
};
Total total_of(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column);
std::size_t distinct_count(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column);

// One group of rows: by a column's value or by calendar month.
struct Group {
    std::string label;
    std::size_t rows = 0;
    double sum = 0;  // of the measure column, when one was given
};
// Groups by the text of `column`, largest first (by sum with a measure, else by row count; ties by label).
std::vector<Group> group_by_value(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column,
                                  std::optional<std::size_t> measure);
// Groups by the calendar month of the date column, oldest first; keys are "2026-11".
std::vector<Group> group_by_month(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t date_column,
                                  std::optional<std::size_t> measure);

}  // namespace halvex
