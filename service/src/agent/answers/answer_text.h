#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// The answer cut into the pieces it is streamed in: each word with the white space after it, or, for
// an answer of more than `max_pieces` words, runs of as many words as it takes to stay within them.
std::vector<std::string> answer_pieces(const std::string& text, std::size_t max_pieces);

// Tokens counted for usage: one per four characters (UTF-8 code points), rounded up.
std::int64_t estimated_tokens(const std::string& text);

// At most `max_characters` code points of the text's first line, trimmed; for conversation names.
std::string short_title(const std::string& text, std::size_t max_characters);

}  // namespace halvex
