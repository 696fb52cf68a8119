#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace halvex {

// The deepest nesting of arrays and objects accepted in JSON from outside: far beyond what any
// client sends, and far below what the recursive JSON writer and comparisons can survive.
inline constexpr std::size_t max_json_depth = 64;

// True when no array or object in `text` is nested deeper than `limit`. Scans once, without
// recursion; strings (with their escapes) are skipped, and text that is not JSON at all passes, so
// the parser can reject it with its own reason.
bool json_nesting_within(std::string_view text, std::size_t limit = max_json_depth);

// Parses JSON text that came from outside (a request, a header, a stored value a client wrote):
// discarded when it is not JSON or nested deeper than max_json_depth.
template <class Json = nlohmann::json>
Json parse_outside_json(std::string_view text) {
    if (!json_nesting_within(text)) return Json(nlohmann::detail::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

}  // namespace halvex
