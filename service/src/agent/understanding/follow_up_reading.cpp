#include "agent/understanding/follow_up_reading.h"

#include <set>

namespace halvex {

namespace {

// Words that open a reply without saying anything ("ok, and in Lisbon?", "so how far is that?").
bool is_discourse_marker(const std::string& word) {
    static const std::set<std::string> markers = {"ok", "okay", "so", "right", "well", "great", "thank", "cool", "alright", "fine"};
    return markers.count(word) > 0;
}

// "that" as a pronoun standing for the last answer: at the end ("how many people is that?") or after
// a form of "be" or "do" ("how far is that per trip?", "was that in euros?").
bool that_points_back(const QuestionText& text) {
    static const std::set<std::string> verbs = {"is", "was", "be", "doe", "did", "do"};
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text.word(at) != "that") continue;
        if (at + 1 == text.size() || verbs.count(text.word(at - 1))) return true;
    }
    return false;
}

// "there" as the place of the last answer ("who logged the most time there?"), not the "there" of
// being ("how many entries are there", "is there a ...", "there are ...").
bool there_points_back(const QuestionText& text) {
    static const std::set<std::string> being = {"is", "are", "wa", "was", "were", "be", "been", "s"};
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text.word(at) != "there") continue;
        if (!being.count(text.word(at - 1)) && (at + 1 == text.size() || !being.count(text.word(at + 1)))) return true;
    }
    return false;
}

}  // namespace

std::size_t opening_words(const QuestionText& text) {
    std::size_t count = 0;
    while (count < text.size() && is_discourse_marker(text.word(count))) ++count;
    return count;
}

bool points_back(const QuestionText& text) {
    return text.has_any({"them", "those", "these", "their", "they"}) || that_points_back(text) || there_points_back(text);
}

bool reads_as_follow_up(const QuestionText& text) {
    static const std::set<std::string> leads = {"and", "what", "how", "only", "just", "now", "same", "then", "instead", "but", "also",
                                                "excluding", "except", "without", "plus"};
    if (points_back(text)) return true;
    std::size_t first = opening_words(text);
    if (first >= text.size() || !leads.count(text.word(first))) return false;
    if (text.word(first) == "what" || text.word(first) == "how") return text.word(first + 1) == "about";
    return true;
}

}  // namespace halvex
