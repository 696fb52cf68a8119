#pragma once

#include <string>
#include <vector>

#include "datasets/kept_columns.h"

namespace halvex {

// The statements that index a finished kept table for the questions run on it in place: the typed
// value of each date column (periods select a range of dates), then ANALYZE, so that SQLite's planner
// knows how selective each index is and scans the table where a scan is faster.
std::vector<std::string> kept_index_statements(const std::string& table, const std::vector<KeptColumn>& columns);

}  // namespace halvex
