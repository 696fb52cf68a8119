#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/result.h"

namespace halvex {

// One cell of an imported row as the request sent it.
struct BatchCell {
    enum class Kind { missing, text, number, boolean };

    Kind kind = Kind::missing;
    std::string text;   // the text sent; a number as JSON writes it; "true" or "false"
    double number = 0;  // Kind::number
};

// The rows of one batch, row after row in one list of cells.
struct ImportBatch {
    std::vector<BatchCell> cells;
    std::vector<std::size_t> row_ends;  // one past each row's last cell

    std::size_t rows() const { return row_ends.size(); }
    std::size_t row_begin(std::size_t row) const { return row == 0 ? 0 : row_ends[row - 1]; }
    std::size_t row_width(std::size_t row) const { return row_ends[row] - row_begin(row); }
};

// Reads a batch's request body, {"rows": [[cell, ...], ...]} with each cell text, a number, true/false
// or null, in one pass and without building the JSON document; other members of the object are
// skipped. Refuses (400, saying what is wrong) anything else, a body nested deeper than
// max_json_depth, and (413 batch_too_large) more than `max_rows` rows, as soon as it sees them.
Result<ImportBatch> read_import_batch(const std::string& body, std::size_t max_rows);

}  // namespace halvex
