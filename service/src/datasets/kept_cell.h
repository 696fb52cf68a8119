#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "datasets/dataset_value.h"

namespace halvex {

// A cell of an imported row: text is read as parse_dataset_value reads it, numbers stay numbers,
// booleans become "true"/"false" and null is missing. Nothing for any other JSON (objects, arrays).
std::optional<DatasetValue> kept_cell(const nlohmann::json& cell);

}  // namespace halvex
