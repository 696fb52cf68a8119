#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_text.h"

namespace halvex {

class ColumnVocabulary;

// A word of the question that is no English word and none of the data's, with the words it is
// closest to: the data's own words first (column names, category values, what the records are
// called), else the words the analyst reads ("average", "which").
struct Misspelling {
    std::size_t at = 0;
    std::string typed;
    std::vector<std::string> closest;  // one: read as it; several equally close: asked which
};

// The misspelt words of a question over one source; none without a lexicon (nothing then tells a
// misspelt word from one the lexicon would know).
std::vector<Misspelling> misspellings(const QuestionText& text, const ColumnVocabulary& vocabulary);

// Reads each misspelling with one closest word as that word; says what was read as what
// ("Read "Suport" as "Support"."), empty when nothing was.
std::string respell(QuestionText& text, const std::vector<Misspelling>& found);

// Asks which word was meant for the first misspelling with several equally close words among
// `unused` (the words a reading could not use); none when there is no such misspelling.
std::optional<Clarification> ask_which_spelling(const QuestionText& text, const std::vector<Misspelling>& found,
                                                const std::vector<std::string>& unused);

}  // namespace halvex
