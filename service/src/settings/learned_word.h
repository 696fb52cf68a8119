#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvex {

// A word of the organisation's own, learned from the choice a member made when the analyst asked back:
// in `dataset`, `word` means `column` (or, with a `value`, that value of the column).
struct LearnedWord {
    std::string word;     // lower case, single spaces
    std::string dataset;
    std::string column;   // the column's name as the data spells it
    std::string value;    // empty when the word means the column itself
    std::int64_t learned_at = 0;
};

// Bounds of what an organisation keeps.
constexpr std::size_t max_learned_words = 200;
constexpr std::size_t max_learned_word_characters = 40;
constexpr std::size_t max_learned_name_bytes = 255;  // dataset, column and value

}  // namespace halvex
