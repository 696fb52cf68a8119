/*
 * Recognises a superlative at one token, either "most" or "least" followed by an adjective or a
 * single "-est" word the lexicon traces back to one, and leaves the tokens' used marks untouched.
 */
#include "agent/understanding/superlative_words.h"

#include "agent/understanding/question_words.h"
#include "agent/understanding/word_meaning.h"

namespace halvex {

std::optional<Superlative> superlative_at(const QuestionText& text, std::size_t at, const Lexicon& lexicon) {
    if (at >= text.size() || text.tokens[at].used) return std::nullopt;
    const std::string& lead = text.word(at);
    if (lead == "most" || lead == "least") {
        std::size_t adjective_at = at + 1;
        if (adjective_at >= text.size() || text.tokens[adjective_at].used) return std::nullopt;
        std::string word = lower_case(text.tokens[adjective_at].raw);
        if (!lexicon.knows(word, PartOfSpeech::adjective) || is_function_word(word)) return std::nullopt;
        return Superlative{word, adjective_at, 2, lead == "least"};
    }
    std::string word = lower_case(text.tokens[at].raw);
    // The length test runs first, so size() - 3 cannot wrap around, and it keeps four-letter words
    // such as "west" and "test" out.
    if (word.size() < 5 || word.compare(word.size() - 3, 3, "est") != 0) return std::nullopt;
    for (const std::string& base : lexicon.base_forms(word, PartOfSpeech::adjective))
        if (base != word) return Superlative{base, at, 1, false};
    return std::nullopt;
}

}  // namespace halvex
