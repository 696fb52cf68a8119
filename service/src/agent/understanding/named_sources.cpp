/*
 * Searches the lower-cased question for three spellings of a source's name: as stored, without its
 * extension, and in readable form. A source is kept once, at its earliest match, and the results
 * are ordered by that position.
 */
#include "agent/understanding/named_sources.h"

#include <algorithm>
#include <cctype>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

// Bytes from 0x80 up count as letters, so a name does not match inside a longer UTF-8 word.
bool is_name_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }

// Where `name` first occurs in `text` as whole words (both lower case); npos when it does not.
std::size_t whole_word_at(const std::string& text, const std::string& name) {
    if (name.empty()) return std::string::npos;
    // A match inside a longer word moves the search on by one character: for "orders", "reorders
    // and orders" matches at the last word.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        std::size_t end = at + name.size();
        if ((at == 0 || !is_name_character(text[at - 1])) && (end >= text.size() || !is_name_character(text[end]))) return at;
    }
    return std::string::npos;
}

// The source's name without a file extension: "expenses.csv" -> "expenses".
std::string without_extension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // Up to four characters after the dot count as an extension, so "a.backup" stays whole.
    return dot == std::string::npos || dot == 0 || name.size() - dot > 5 ? name : name.substr(0, dot);
}

}  // namespace

std::vector<const DatasetSource*> named_sources(const std::string& question, const OrganisationRecords& records) {
    std::string text = lower_case(question);
    std::vector<std::pair<std::size_t, const DatasetSource*>> found;
    for (const DatasetSource& source : records.sources) {
        std::string name = lower_case(source.name);
        // npos is the largest size_t, so min ignores the spellings that were not found.
        std::size_t at = std::string::npos;
        for (const std::string& form : {name, without_extension(name), readable_column(without_extension(name))})
            at = std::min(at, whole_word_at(text, form));
        if (at != std::string::npos) found.emplace_back(at, &source);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const DatasetSource*> sources;
    for (const auto& [at, source] : found) sources.push_back(source);
    return sources;
}

}  // namespace halvex
