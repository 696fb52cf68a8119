#include "agent/understanding/spelling.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/question_words.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/units.h"
#include "core/edit_distance.h"

namespace halvex {

namespace {

// The words the analyst reads by their spelling to know what to compute, beside English's function words.
const std::set<std::string> analyst_words = {
    "average", "mean", "median", "total", "count", "number", "percentile", "percentage", "percent", "share", "proportion",
    "highest", "lowest", "largest", "smallest", "biggest", "maximum", "minimum", "most", "least", "bottom", "first", "last",
    "latest", "distinct", "different", "unique", "between", "excluding", "except", "compared", "versus", "month", "week",
    "quarter", "year", "daily", "weekly", "monthly", "quarterly", "yearly", "trend", "list", "show"};

// Words shorter than this are not respelt: one slip in three letters could be too many words.
constexpr std::size_t shortest_misspelling = 4;
// A data word is only read from a typed word this long: a slip in "Nrth" could be many values.
constexpr std::size_t shortest_data_misspelling = 5;

bool all_letters(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// How many slips a typed word of this length may hold: one, two in a long word.
std::size_t slips_allowed(std::size_t length) { return length >= 9 ? 2 : 1; }

// The data's own words as the data spells them: column names' words, category values' words and
// what the records are called.
std::vector<std::string> data_words(const ColumnVocabulary& vocabulary) {
    std::set<std::string> seen;
    std::vector<std::string> words;
    auto add = [&](const std::string& word) {
        if (all_letters(word) && seen.insert(singular(lower_case(word))).second) words.push_back(word);
    };
    const DatasetSource& source = vocabulary.source();
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        for (const QuestionToken& token : QuestionText(readable_column(source.columns[column])).tokens) add(lower_case(token.raw));
        if (!vocabulary.is_category(column)) continue;
        for (const auto& [lower, spelt] : vocabulary.values_of(column))
            for (const QuestionToken& token : QuestionText(spelt).tokens) add(token.raw);
    }
    for (const QuestionToken& token : QuestionText(readable_column(source.name)).tokens) add(lower_case(token.raw));
    if (vocabulary.noun() != "record") add(vocabulary.noun());
    return words;
}

std::vector<std::string> analyst_vocabulary() {
    std::set<std::string> words = analyst_words;
    for (const std::string& word : function_words())
        if (word.size() >= shortest_misspelling) words.insert(word);
    for (const std::string& unit : unit_spellings())
        if (unit.size() >= shortest_misspelling && all_letters(unit)) words.insert(unit);
    return {words.begin(), words.end()};
}

// The candidates closest to `typed` (compared in the singular) within `slips`, spelt as the candidate;
// the candidates hold each word once.
std::vector<std::string> closest_of(const std::string& typed, const std::vector<std::string>& candidates, std::size_t slips) {
    std::vector<std::string> closest;
    std::size_t best = slips;
    std::string asked = singular(typed);
    for (const std::string& candidate : candidates) {
        std::size_t distance = typing_distance(asked, singular(lower_case(candidate)));
        if (distance == 0 || distance > best) continue;
        if (distance < best) closest.clear(), best = distance;
        closest.push_back(candidate);
    }
    return closest;
}

bool is_among(const std::string& word, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& other) { return singular(lower_case(other)) == singular(word); });
}

}  // namespace

std::vector<Misspelling> misspellings(const QuestionText& text, const ColumnVocabulary& vocabulary) {
    std::vector<Misspelling> found;
    const Lexicon* lexicon = vocabulary.lexicon();
    if (!lexicon) return found;
    std::vector<std::string> own, analyst;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const QuestionToken& token = text.tokens[at];
        std::string typed = lower_case(token.raw);
        if (token.quoted || typed.size() < shortest_misspelling || !all_letters(typed)) continue;
        if (is_function_word(typed) || analyst_words.count(typed) || !lexicon->base_forms(typed).empty()) continue;
        // "whats", "thats": a contraction typed without its apostrophe
        if (typed.back() == 's' && is_function_word(typed.substr(0, typed.size() - 1))) continue;
        if (own.empty()) own = data_words(vocabulary), analyst = analyst_vocabulary();
        if (is_among(typed, own)) continue;
        std::vector<std::string> closest;
        if (typed.size() >= shortest_data_misspelling) closest = closest_of(typed, own, slips_allowed(typed.size()));
        if (closest.empty()) closest = closest_of(typed, analyst, 1);
        if (!closest.empty()) found.push_back({at, token.raw, closest});
    }
    return found;
}

std::string respell(QuestionText& text, const std::vector<Misspelling>& found) {
    std::string note;
    for (const Misspelling& misspelling : found) {
        if (misspelling.closest.size() != 1 || misspelling.at >= text.size()) continue;
        std::string read = misspelling.closest.front();
        // "employes" is read as "employees", not "employee"
        std::string typed = lower_case(misspelling.typed);
        if (singular(typed) != typed && singular(lower_case(read)) == lower_case(read)) read = plural_noun(read);
        QuestionToken& token = text.tokens[misspelling.at];
        token.raw = read;
        token.word = singular(lower_case(read));
        note += std::string(note.empty() ? "Read" : ",") + " \"" + misspelling.typed + "\" as \"" + read + "\"";
    }
    return note.empty() ? note : note + ".";
}

std::optional<Clarification> ask_which_spelling(const QuestionText& text, const std::vector<Misspelling>& found,
                                                const std::vector<std::string>& unused) {
    for (const Misspelling& misspelling : found) {
        if (misspelling.closest.size() < 2 || std::find(unused.begin(), unused.end(), misspelling.typed) == unused.end()) continue;
        Clarification clarification;
        clarification.question = "I don't know the word \"" + misspelling.typed + "\". Did you mean ";
        for (std::size_t i = 0; i < misspelling.closest.size(); ++i)
            clarification.question += (i == 0 ? "" : i + 1 == misspelling.closest.size() ? " or " : ", ") + ("\"" + misspelling.closest[i] + "\"");
        clarification.question += "?";
        for (const std::string& word : misspelling.closest) clarification.options.push_back(text.rewritten(misspelling.at, 1, word));
        return clarification;
    }
    return std::nullopt;
}

}  // namespace halvex
