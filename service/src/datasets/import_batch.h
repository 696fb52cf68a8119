#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "core/result.h"

namespace halvex {

// One cell of an imported row as the request sent it.
struct BatchCell {
    enum class Kind { missing, text, number, boolean };

    Kind kind = Kind::missing;
    std::string text;   // the text sent; a number as JSON writes it; "true" or "false"
    double number = 0;  // Kind::number
};

// Takes each row of a batch as soon as it has been read; an error stops the reading.
using BatchRowSink = std::function<Status(std::span<const BatchCell> row)>;

// Reads a batch's request body, {"rows": [[cell, ...], ...]} with each cell text, a number, true/false
// or null, in one pass without building the JSON document, handing each row to `on_row` (its cells
// live only until the next row is read); other members of the object are skipped. Returns the number
// of rows. Refuses (400, saying what is wrong) anything else, a row of more than `max_width` cells and
// a body nested deeper than max_json_depth, and (413 batch_too_large) a row past `max_rows`, as soon
// as it sees them, so that a hostile row never holds more than `max_width` cells; an error of `on_row`
// is returned as it is. Rows handed over before a refusal are to be discarded.
Result<std::size_t> read_import_batch(const std::string& body, std::size_t max_rows, std::size_t max_width, const BatchRowSink& on_row);

}  // namespace halvex
