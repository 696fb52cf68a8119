#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datasets/organisation_records.h"

namespace halvex {

struct ValueCount {
    std::string value;
    std::size_t records = 0;
};

// Each present value of a column with its number of records, most frequent first (ties as stored);
// a kept table's are counted over every row.
std::vector<ValueCount> value_counts(const DatasetSource& source, std::size_t column);
// Records without a value in the column.
std::size_t empty_cells(const DatasetSource& source, std::size_t column);
// Whether a record holds a date in the column from `from_ms` up to (not including) `to_ms`; a kept
// table's rows are looked at in place, every one of them.
bool holds_date_within(const DatasetSource& source, std::size_t column, std::int64_t from_ms, std::int64_t to_ms);
// The column's numbers, ascending; a kept table's are read from every row.
std::vector<double> column_numbers(const DatasetSource& source, std::size_t column);
// "number", "date", "text", or "empty" for a column without values.
std::string kind_name(DatasetValue::Kind kind);

}  // namespace halvex
