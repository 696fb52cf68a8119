/*
 * Reads a count from 1 to max out of text made up of digits only, and gives nothing for anything
 * else.
 */
#include "api/query_number.h"

#include <algorithm>
#include <cctype>

namespace halvex {

std::optional<std::size_t> parse_positive_count(const std::string& text, std::size_t max) {
    // Nine digits at most, so stoul cannot overflow: 999999999 fits in 32 bits. Signs and spaces
    // fail the digit test, while 007 reads as 7.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::size_t value = std::stoul(text);
    if (value < 1 || value > max) return std::nullopt;
    return value;
}

}  // namespace halvex
