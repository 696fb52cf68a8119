/*
 * Turns text into lower-case, simplified words and answers membership, phrase and position queries
 * on them. words_of() gathers runs of letters and digits and passes each through lower_case() and
 * then singular(), whose endings are matched in lower case. Words compares exactly, so search
 * words must already be in that form.
 */
#include "agent/understanding/question_words.h"

#include <algorithm>
#include <cctype>

namespace halvex {

bool Words::has(const std::string& word) const { return std::find(list.begin(), list.end(), word) != list.end(); }

bool Words::has_any(std::initializer_list<const char*> words) const {
    return std::any_of(words.begin(), words.end(), [this](const char* word) { return has(word); });
}

bool Words::has_phrase(const std::vector<std::string>& phrase) const {
    // An empty phrase must be refused here, because std::search finds an empty pattern at the
    // start of any list.
    if (phrase.empty() || phrase.size() > list.size()) return false;
    return std::search(list.begin(), list.end(), phrase.begin(), phrase.end()) != list.end();
}

std::size_t Words::find(const std::string& word, std::size_t from) const {
    // A start beyond the end is clamped, so the search range is then empty and the result is
    // list.size().
    auto found = std::find(list.begin() + static_cast<std::ptrdiff_t>(std::min(from, list.size())), list.end(), word);
    return static_cast<std::size_t>(found - list.begin());
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string singular(const std::string& word) {
    auto ends_with = [&word](const std::string& tail) {
        return word.size() > tail.size() && word.compare(word.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The length test leaves "ties" to the next rule, which gives "tie".
    if (word.size() > 4 && ends_with("ies")) return word.substr(0, word.size() - 3) + "y";
    // Words such as "class", "status" and "analysis" keep their s.
    if (word.size() > 3 && ends_with("s") && !ends_with("ss") && !ends_with("us") && !ends_with("is")) return word.substr(0, word.size() - 1);
    return word;
}

Words words_of(const std::string& text) {
    Words words;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) words.list.push_back(singular(lower_case(current)));
        current.clear();
    };
    for (char c : text) {
        // Bytes of multi-byte UTF-8 characters count as letters, so accented words stay whole.
        if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
            current += c;
        else
            flush();
    }
    flush();
    return words;
}

}  // namespace halvex
