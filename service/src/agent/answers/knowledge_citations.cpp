/*
 * Reduces a question to the words that carry its subject and searches a user's knowledge documents
 * with them. The same terms also score the sentences in answer_from_knowledge, so a change to the
 * word list or limits affects both.
 */
#include "agent/answers/knowledge_citations.h"

#include <algorithm>
#include <set>

#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

constexpr std::size_t max_citations = 3;
constexpr std::size_t max_terms = 12;
constexpr std::size_t min_term_length = 4;

// Words that say how a question is asked rather than what it is about.
const std::set<std::string>& question_only_words() {
    static const std::set<std::string> words = {
        "about", "also", "been", "between", "could", "does", "each", "from", "give", "have", "into", "just", "last", "many",
        "more", "most", "much", "please", "show", "some", "tell", "than", "that", "their", "them", "then", "there", "these",
        "they", "this", "those", "what", "when", "where", "which", "while", "will", "with", "would", "your", "ours", "data",
        "explain", "summarise", "summarize", "know", "should", "were",
    };
    return words;
}

}  // namespace

std::vector<std::string> knowledge_terms(const std::string& question) {
    std::vector<std::string> terms;
    for (const std::string& word : words_of(question).list) {
        // The length is measured on the singular form. "Show the refund policy" keeps "refund" and
        // "policy": "show" is in the list and "the" is too short.
        if (word.size() < min_term_length || question_only_words().count(word)) continue;
        // Repeats are dropped so that one word can't count twice towards the required matches.
        if (std::find(terms.begin(), terms.end(), word) == terms.end()) terms.push_back(word);
        if (terms.size() == max_terms) break;
    }
    return terms;
}

std::vector<std::string> cited_knowledge_documents(KnowledgeStore& knowledge, const std::string& user_id, const std::string& question) {
    std::vector<std::string> terms = knowledge_terms(question);
    std::vector<std::string> names;
    if (terms.empty()) return names;
    // The required number of matches is half the terms, rounded up: 5 terms need 3, 4 need 2 and a
    // single term needs 1.
    for (const KnowledgeMatch& match : knowledge.search(user_id, terms, (terms.size() + 1) / 2, max_citations)) names.push_back(match.name);
    return names;
}

}  // namespace halvex
