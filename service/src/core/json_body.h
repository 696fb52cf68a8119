#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/result.h"

namespace halvex {

// Parses a request body that must be a JSON object; an empty body counts as {}.
Result<nlohmann::json> parse_json_object(const std::string& body);

// The text member `name` of `object`, or empty text when absent or not text.
std::string text_member(const nlohmann::json& object, const char* name);

}  // namespace halvex
