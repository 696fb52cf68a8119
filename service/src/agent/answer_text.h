#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// The answer cut into the pieces it is streamed in: each word with the white space after it.
std::vector<std::string> answer_pieces(const std::string& text);

// Tokens counted for usage: one per four characters (UTF-8 code points), rounded up.
std::int64_t estimated_tokens(const std::string& text);

// At most `max_characters` code points of the text's first line, trimmed; for conversation names.
std::string short_title(const std::string& text, std::size_t max_characters);

}  // namespace halvex
