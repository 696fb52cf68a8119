#include "agent/understanding/learned_words.h"

#include <algorithm>
#include <memory>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

// What a learned word means in the source as it is now.
struct Meaning {
    std::size_t column = 0;
    std::string value;  // as the data spells it; empty for the column itself
};

// The meaning when the source still holds the word's column (and value); none when either is gone.
std::optional<Meaning> current_meaning(const LearnedWord& word, const DatasetSource& source, const ColumnVocabulary& vocabulary) {
    std::size_t column = source.column_index(word.column);
    if (column >= source.columns.size()) return std::nullopt;
    if (word.value.empty()) return Meaning{column, ""};
    if (!vocabulary.is_category(column)) return std::nullopt;
    const auto& values = vocabulary.values_of(column);
    auto value = values.find(lower_case(word.value));
    if (value == values.end()) return std::nullopt;
    return Meaning{column, value->second};
}

// The words the question gets in place of the learned one: the column's name, the value, or both when
// other columns hold the same value (the way the analyst's own options spell them).
std::string replacement(const Meaning& meaning, const DatasetSource& source, const ColumnVocabulary& vocabulary) {
    std::string column = readable_column(source.columns[meaning.column]);
    if (meaning.value.empty()) return column;
    for (std::size_t other = 0; other < source.columns.size(); ++other)
        if (other != meaning.column && vocabulary.is_category(other) && vocabulary.values_of(other).count(lower_case(meaning.value)))
            return column + " " + meaning.value;
    return meaning.value;
}

// Whether the words at [at, at + length) are part of a longer column or value name the question spells
// out: that name wins over a learned word, as a longer name wins over a shorter one.
bool inside_longer_name(const QuestionText& text, std::size_t at, std::size_t length, const ColumnVocabulary& vocabulary) {
    for (std::size_t start = 0; start <= at; ++start)
        for (const auto& mentions : {vocabulary.columns_at(text, start), vocabulary.values_at(text, start)})
            for (const Mention& mention : mentions)
                if (mention.length > length && start + mention.length >= at + length) return true;
    return false;
}

// Where the learned word stands in the question, from `from`, unquoted; none when it does not.
std::optional<std::size_t> place_of(const QuestionText& text, const std::vector<std::string>& words, std::size_t from) {
    for (auto at = text.find(words, from); at; at = text.find(words, *at + 1))
        if (!text.tokens[*at].quoted) return at;
    return std::nullopt;
}

// The source's vocabulary, built only once a learned word is found in the question.
class LazyVocabulary {
public:
    explicit LazyVocabulary(const DatasetSource& source) : m_source(source) {}
    const ColumnVocabulary& operator*() {
        if (!m_vocabulary) m_vocabulary = std::make_unique<ColumnVocabulary>(m_source);
        return *m_vocabulary;
    }

private:
    const DatasetSource& m_source;
    std::unique_ptr<ColumnVocabulary> m_vocabulary;
};

}  // namespace

std::string learned_meaning(const std::string& column, const std::string& value) {
    return value.empty() ? readable_column(column) : value + " (" + readable_column(column) + ")";
}

void attach_learned_words(OrganisationRecords& records, const std::vector<LearnedWord>& words) {
    for (DatasetSource& source : records.sources)
        for (const LearnedWord& word : words)
            if (word.dataset == source.name) source.learned_words.push_back(word);
}

LearnedReading read_learned_words(const std::string& question, const DatasetSource& source) {
    LearnedReading reading{question, ""};
    if (source.learned_words.empty()) return reading;
    LazyVocabulary vocabulary(source);
    std::vector<std::string> read;
    for (const LearnedWord& word : source.learned_words) {
        std::vector<std::string> words = name_words(word.word);
        if (words.empty()) continue;
        QuestionText text(reading.question);
        std::optional<Meaning> meaning;
        bool used = false;
        std::size_t from = 0;
        while (auto at = place_of(text, words, from)) {
            if (!meaning) meaning = current_meaning(word, source, *vocabulary);
            if (!meaning) break;
            from = *at + 1;
            if (inside_longer_name(text, *at, words.size(), *vocabulary)) continue;
            std::string instead = replacement(*meaning, source, *vocabulary);
            reading.question = text.rewritten(*at, words.size(), instead);
            text = QuestionText(reading.question);
            from = *at + std::max<std::size_t>(1, name_words(instead).size());
            used = true;
        }
        if (used) read.push_back("\u201c" + word.word + "\u201d read as " + learned_meaning(source.columns[meaning->column], meaning->value));
    }
    if (read.empty()) return reading;
    std::string list;
    for (std::size_t i = 0; i < read.size(); ++i) list += (i == 0 ? "" : ", ") + read[i];
    reading.note = list + (read.size() == 1 ? " (learned from an earlier choice)." : " (learned from earlier choices).");
    return reading;
}

int learned_word_count(const QuestionText& text, const DatasetSource& source) {
    LazyVocabulary vocabulary(source);
    int count = 0;
    for (const LearnedWord& word : source.learned_words) {
        std::vector<std::string> words = name_words(word.word);
        if (!words.empty() && place_of(text, words, 0) && current_meaning(word, source, *vocabulary)) ++count;
    }
    return count;
}

std::optional<LearnedWord> word_taught_by_choice(const std::string& asked, const std::string& chosen, const DatasetSource& source) {
    QuestionText before(asked), after(chosen);
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.tokens[prefix].raw == after.tokens[prefix].raw) ++prefix;
    // The rewritten place keeps at least one word of the question (the word taught) and gets at least one.
    if (prefix >= before.size() || prefix >= after.size()) return std::nullopt;
    std::size_t suffix = 0;
    while (suffix + prefix + 1 < before.size() && suffix + prefix + 1 < after.size() &&
           before.tokens[before.size() - 1 - suffix].raw == after.tokens[after.size() - 1 - suffix].raw)
        ++suffix;
    std::string word;
    for (std::size_t at = prefix; at + suffix < before.size(); ++at) word += (word.empty() ? "" : " ") + before.tokens[at].raw;
    std::vector<std::string> named;
    for (std::size_t at = prefix; at + suffix < after.size(); ++at) named.push_back(after.tokens[at].word);
    if (name_words(word) == named) return std::nullopt;

    auto learned = [&](std::size_t column, const std::string& value) {
        return LearnedWord{word, source.name, source.columns[column], value, 0};
    };
    for (std::size_t column = 0; column < source.columns.size(); ++column)
        if (name_words(source.columns[column]) == named) return learned(column, "");
    // A value, alone or after its column's name; taught only when it names one place of the source.
    ColumnVocabulary vocabulary(source);
    std::optional<LearnedWord> found;
    int places = 0;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (!vocabulary.is_category(column)) continue;
        std::vector<std::string> column_words = name_words(source.columns[column]);
        bool after_column = named.size() > column_words.size() && std::equal(column_words.begin(), column_words.end(), named.begin());
        std::vector<std::string> value_words(named.begin() + static_cast<std::ptrdiff_t>(after_column ? column_words.size() : 0), named.end());
        for (const auto& [lower, spelt] : vocabulary.values_of(column)) {
            if (name_words(spelt) != value_words) continue;
            if (after_column) return learned(column, spelt);
            found = learned(column, spelt);
            ++places;
        }
    }
    return places == 1 ? found : std::nullopt;
}

}  // namespace halvex
