#pragma once

#include "datasets/dataset_value.h"
#include "datasets/import_batch.h"

namespace halvex {

// A cell of an imported row as it is kept: text is read as parse_dataset_value reads it, numbers stay
// numbers (with their JSON text), true/false stay text and null is missing.
DatasetValue kept_cell(const BatchCell& cell);

}  // namespace halvex
