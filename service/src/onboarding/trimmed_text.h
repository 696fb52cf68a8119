#pragma once

#include <string>

namespace halvex {

// `text` without leading and trailing spaces, tabs and line breaks.
inline std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace halvex
