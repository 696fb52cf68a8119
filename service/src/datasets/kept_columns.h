#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.h"
#include "datasets/dataset_value.h"

namespace halvex {

// One column of an imported file as its profile reads it: "number", "date", "boolean" or "text".
struct KeptColumn {
    std::string name;
    std::string kind;
};

constexpr std::size_t max_kept_columns = 2000;
constexpr std::size_t max_column_name_bytes = 1024;

// The columns of an import request: 1 to 2,000 objects with a unique, non-empty name and a known kind;
// otherwise 400 saying what is wrong.
Result<std::vector<KeptColumn>> read_kept_columns(const nlohmann::json& columns);

// [{"name", "kind"}, ...]
nlohmann::json kept_columns_json(const std::vector<KeptColumn>& columns);
// Reads what kept_columns_json wrote (stored by the service itself).
std::vector<KeptColumn> kept_columns_of(const nlohmann::json& json);

// The kind the analyst reads a column as: booleans are read as their text, and "missing" (a column of
// integration records without a present value) as missing.
DatasetValue::Kind analyst_kind(const std::string& kind);

}  // namespace halvex
