#pragma once

#include <string>

namespace halvex {

// `text` cut to at most `limit` bytes without splitting a UTF-8 character; "…" marks a cut.
inline std::string cut_utf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "…";
}

}  // namespace halvex
