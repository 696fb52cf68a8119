#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "agent/understanding/lexicon.h"
#include "agent/understanding/question_text.h"

namespace halvex {

// A superlative as a question spells it: "oldest" (one word) or "most expensive", "least busy" (two).
struct Superlative {
    std::string adjective;   // its base form: old, expensive, busy
    std::size_t at = 0;      // where the adjective stands
    std::size_t length = 1;  // words taken, "most"/"least" included
    bool least = false;      // "least expensive": the low end of the adjective's scale
};

// The superlative starting at `at` among the unused tokens; none when the words there are not one.
std::optional<Superlative> superlative_at(const QuestionText& text, std::size_t at, const Lexicon& lexicon);

}  // namespace halvex
