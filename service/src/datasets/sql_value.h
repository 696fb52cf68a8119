#pragma once

#include <array>

#include "datasets/dataset_table.h"
#include "datasets/dataset_value.h"

namespace halvex {

// The three SQL values a cell is stored as (see DatasetTable and RecordLayout): its typed value (REAL
// number, INTEGER date in UTC milliseconds, TEXT, or NULL when missing), its lower-case text (for
// matching) and its text as stored.
std::array<SqlValue, 3> record_cell_values(const DatasetValue& value);

}  // namespace halvex
