#pragma once

#include <optional>
#include <vector>

#include "agent/execution/attached_file.h"
#include "agent/execution/attached_profile.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Rows of an attached file the analyst reads at most; a file beyond them is answered from these
// and says so, as for a partly stored source.
inline constexpr std::size_t max_attached_rows = 100'000;

// The attached file's rows as a data source named after the file (without its extension), read from
// the file sent with the question when it is delimited text; none for other formats (spreadsheets
// reach the service as their profile only) or a file without a header line.
std::optional<DatasetSource> attached_rows_source(const AttachedFile& file);

// A stand-in source built from the profile alone — its fields with their kinds, the sample rows and the
// most frequent values — good for reading a question, never for computing a figure.
DatasetSource attached_profile_source(const AttachedProfile& profile);

// The file's rows when its sample rows are all of them (a small file); none otherwise.
std::optional<DatasetSource> attached_sample_source(const AttachedProfile& profile);

}  // namespace halvex
