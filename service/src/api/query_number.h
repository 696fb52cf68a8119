#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace halvex {

// A query parameter holding a whole number from 1 to `max`; nothing for any other text.
std::optional<std::size_t> parse_positive_count(const std::string& text, std::size_t max);

}  // namespace halvex
