/*
 * Expands a word into the dictionary words it can stand for and measures how closely two such
 * expansions meet. The constructor fills one lemma list through add, starting with the word itself
 * and widening to synonyms, and add keeps the most direct link for each lemma. link_to then
 * compares the lists of two words. The word sets at the top stop light verbs from pulling in
 * unrelated relatives, and also answer the plain questions about function and measure words.
 */
#include "agent/understanding/word_meaning.h"

#include <algorithm>
#include <set>

#include "agent/understanding/lexicon.h"
#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

// English's light verbs and auxiliaries: they join a sentence together without naming anything.
const std::set<std::string> generic_verbs = {"be", "have", "do", "get", "make", "send", "go", "come", "place", "take", "give",
                                             "put", "keep", "let", "set", "see", "show", "say", "tell", "use", "happen"};

const std::set<std::string> function_word_list = {
    "a", "an", "the", "this", "that", "these", "those", "some", "any", "all", "each", "every", "no", "none", "both", "either",
    "neither", "i", "me", "my", "we", "us", "our", "you", "your", "he", "him", "his", "she", "her", "it", "its", "they", "them",
    "their", "of", "in", "on", "at", "to", "for", "from", "by", "with", "without", "about", "over", "under", "into", "onto",
    "per", "than", "as", "up", "down", "out", "off", "and", "or", "nor", "but", "not", "if", "so", "is", "are", "was", "were",
    "be", "been", "being", "am", "do", "does", "did", "done", "has", "had", "having", "can", "could", "will", "would", "shall",
    "should", "may", "might", "must", "what", "which", "who", "whom", "whose", "when", "where", "why", "how", "there", "here",
    "much", "many", "more", "most", "less", "least", "few", "fewer", "very", "too", "also", "just", "only", "then", "now"};

}  // namespace

// The list holds lower-case words and is compared as it stands, so callers pass lower-case text.
bool is_function_word(const std::string& word) { return function_word_list.count(word) > 0; }

// The word is lowered and made singular before the lookup, so the set needs only lower-case
// singulars.
bool is_measure_word(const std::string& word) {
    static const std::set<std::string> measures = {"total", "sum", "average", "mean", "median", "count", "number"};
    return measures.count(singular(lower_case(word))) > 0;
}

const std::set<std::string>& function_words() { return function_word_list; }

std::string word_link_name(WordLink link) {
    switch (link) {
        case WordLink::exact: return "exact word";
        case WordLink::base_form: return "base form";
        case WordLink::derivation: return "derived form";
        case WordLink::attribute: return "attribute";
        case WordLink::synonym: return "synonym";
    }
    return "";
}

bool is_generic_verb(const std::string& lemma) { return generic_verbs.count(lemma) > 0; }

WordMeaning::WordMeaning(const std::string& word, const Lexicon* lexicon) : m_word(lower_case(word)) {
    add(m_word, WordLink::exact);
    add(singular(m_word), WordLink::exact);
    // Without a lexicon, or for a word shorter than two bytes, the list ends with the exact
    // entries.
    if (!lexicon || m_word.size() < 2) return;
    std::vector<std::string> bases = lexicon->base_forms(m_word);
    for (const std::string& base : bases) add(base, WordLink::base_form);
    for (const std::string& base : bases) {
        // A light verb's relatives ("go" -> going, goer) say nothing about data either.
        if (is_generic_verb(base)) continue;
        for (const std::string& derived : lexicon->derived_forms(base)) add(derived, WordLink::derivation);
    }
    // Attributes are asked for only when a base form can be an adjective, which is how "oldest"
    // reaches "age" through "old".
    for (const std::string& base : bases)
        if (lexicon->knows(base, PartOfSpeech::adjective))
            for (const std::string& noun : lexicon->attributes(base)) add(noun, WordLink::attribute);
    for (const std::string& base : bases) {
        if (is_generic_verb(base)) continue;
        // Light verbs are kept out as synonyms too; otherwise two unrelated verbs could meet in a
        // word like "get".
        for (const std::string& synonym : lexicon->synonyms(base))
            if (!is_generic_verb(synonym)) add(synonym, WordLink::synonym);
    }
}

void WordMeaning::add(const std::string& lemma, WordLink link) {
    // A lemma is listed once. The enum runs from most to least direct, so the smaller value wins
    // whatever the order of the calls.
    auto found = std::find_if(m_lemmas.begin(), m_lemmas.end(), [&](const auto& entry) { return entry.first == lemma; });
    if (found == m_lemmas.end()) m_lemmas.emplace_back(lemma, link);
    else if (link < found->second) found->second = link;
}

std::vector<std::string> WordMeaning::base_forms() const {
    std::vector<std::string> forms;
    // A base form equal to the word or its singular was already entered as exact, so it is not
    // returned here.
    for (const auto& [lemma, link] : m_lemmas)
        if (link == WordLink::base_form) forms.push_back(lemma);
    return forms;
}

std::optional<WordLink> WordMeaning::link_to(const WordMeaning& other) const {
    std::optional<WordLink> best;
    for (const auto& [lemma, link] : m_lemmas)
        for (const auto& [other_lemma, other_link] : other.m_lemmas) {
            if (lemma != other_lemma) continue;
            // One side must be the word itself or its base form, or both of one root: two words that
            // merely share a synonym ("billing" and "quantity" are both a "measure") name different things.
            bool direct = std::min(link, other_link) <= WordLink::base_form || (link == WordLink::derivation && other_link == WordLink::derivation);
            if (!direct) continue;
            // The weaker side decides: "client" reaches "customer" as a synonym while the column
            // "customer" holds it as exact, so the pair counts as synonym. A later shared lemma
            // replaces the result only when it is more direct.
            WordLink both = std::max(link, other_link);
            if (!best || both < *best) best = both;
        }
    return best;
}

}  // namespace halvex
