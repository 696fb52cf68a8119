#include "datasets/kept_cell.h"

namespace halvex {

std::optional<DatasetValue> kept_cell(const nlohmann::json& cell) {
    if (cell.is_string() || cell.is_number() || cell.is_null()) return dataset_value_of(cell);
    if (cell.is_boolean()) return DatasetValue{DatasetValue::Kind::text, cell.get<bool>() ? "true" : "false", 0, 0};
    return std::nullopt;
}

}  // namespace halvex
