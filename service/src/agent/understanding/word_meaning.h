#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvex {

class Lexicon;

// How directly a question's word names a column's word, most direct first: the same word, the same
// base form ("hired" / hire), a word of the same root ("sold" / seller), an attribute the adjective
// describes ("oldest" / age) or a synonym ("client" / customer).
enum class WordLink { exact = 0, base_form = 1, derivation = 2, attribute = 3, synonym = 4 };

std::string word_link_name(WordLink link);

// The dictionary words one word can stand for, each with how directly.
class WordMeaning {
public:
    // Without a lexicon a word stands only for itself.
    WordMeaning(const std::string& word, const Lexicon* lexicon);

    const std::string& word() const { return m_word; }
    const std::vector<std::pair<std::string, WordLink>>& lemmas() const { return m_lemmas; }
    // The dictionary forms of the word itself ("hired" -> hire).
    std::vector<std::string> base_forms() const;
    // How directly the two words name the same thing: the weaker of the two ways each reaches a
    // shared lemma, the most direct such lemma; none when they share nothing.
    std::optional<WordLink> link_to(const WordMeaning& other) const;

private:
    void add(const std::string& lemma, WordLink link);

    std::string m_word;
    std::vector<std::pair<std::string, WordLink>> m_lemmas;
};

// Verbs too general to say anything about records by themselves ("have", "do", "get", "make",
// "send", "go", "come", "place"): a question's verb with one of these base forms carries no condition.
bool is_generic_verb(const std::string& lemma);

// Determiners, pronouns, prepositions, conjunctions, auxiliaries and question words: they never name
// a column, whatever else a dictionary lists them as ("in" is also an inch).
bool is_function_word(const std::string& word);
// Words that say what to compute ("total", "average", "count"): they name a column only by its own
// words, never by meaning ("total" is no synonym of a full name).
bool is_measure_word(const std::string& word);
// All of them, for telling a misspelt one from a word the analyst does not know.
const std::set<std::string>& function_words();

}  // namespace halvex
