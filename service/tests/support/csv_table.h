#pragma once

#include <filesystem>
#include <string>

#include "seed/demo_orders.h"

namespace halvex::test {

// A comma-separated file read as a table: the first row is the header, cells keep their text (quotes
// removed, doubled quotes read as one). Throws std::runtime_error when the file cannot be read, a quote
// is never closed, or a row has more cells than the header.
Table read_csv_table(const std::filesystem::path& file);

// The same for text already in memory; `name` is used in error messages.
Table parse_csv_table(const std::string& text, const std::string& name);

}  // namespace halvex::test
