#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "insights/finding.h"

namespace halvex {

// Each rule looks at one data source and appends what it finds. The thresholds are fixed so that the
// same records always give the same findings.

// Columns with empty values: high from 20% of the records, medium from 5%, low below.
void detect_missing_values(const DatasetSource& source, std::vector<Finding>& findings);
// Numbers far from the column's median (robust z-score above 3.5, from the median absolute deviation):
// at most three per column, high from a z-score of 10, medium from 6.
void detect_outliers(const DatasetSource& source, std::vector<Finding>& findings);
// One value of a category column holding at least 35% of the measure (or of the records) and at least
// twice an even share: high from 50%, medium from 40%.
void detect_concentration(const DatasetSource& source, std::vector<Finding>& findings);
// The latest complete month against the month before, by the measure (or the record count): a change
// of at least 20%, medium from 30%, high from 50%. The month of `now_ms` is still running and is left out.
void detect_monthly_change(const DatasetSource& source, std::int64_t now_ms, std::vector<Finding>& findings);

// The numeric column the rules weigh categories and months by: the one with the largest total of
// absolute values; none when the source has no numeric column.
std::optional<std::size_t> measure_column(const DatasetSource& source);

}  // namespace halvex
