#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

// The cells of a delimited text file (comma-, semicolon- or tab-separated).
struct DelimitedRows {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // each as wide as the header
    std::size_t total_rows = 0;                  // data rows in the file, counting those beyond the kept ones
};

// Reads delimited text in one pass: the delimiter is whichever of ',', ';' and '\t' the header line
// holds most; a quote opens a quoted part only at the start of a cell, and "" inside it is a quote;
// line ends are \n or \r\n; a UTF-8 byte order mark is skipped; blank lines are skipped. Keeps at most
// `max_rows` data rows and `max_columns` columns. None when there is no header line.
std::optional<DelimitedRows> read_delimited_text(const std::string& text, std::size_t max_rows, std::size_t max_columns);

}  // namespace halvex
