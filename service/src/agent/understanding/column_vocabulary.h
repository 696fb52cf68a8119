#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/lexicon.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/word_meaning.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Where the question names a column or one of a text column's values.
struct Mention {
    std::size_t column = 0;
    std::size_t at = 0;
    std::size_t length = 0;
    std::string value;  // the value as the data spells it; empty for a column name
    WordLink link = WordLink::exact;  // how the question's word names the column
};

// What a source's columns and category values are called, for finding them in a question.
class ColumnVocabulary {
public:
    // Without a lexicon columns are named only by their own words.
    ColumnVocabulary(const DatasetSource& source, std::shared_ptr<const Lexicon> lexicon = installed_lexicon());

    const DatasetSource& source() const { return m_source; }
    // Columns (of one kind when given) the question names at `at`, longest phrase first; a column is
    // named by all its words or by its last word when that is specific ("price" for "unit_price"),
    // without its unit ("length" for "length_cm", with "in cm" after it taken along). Where no column
    // is named by its own words, a word that means one of its words names it (`Mention::link`): the
    // most direct link wins ("hired" -> hire_date, "sold" -> seller, "oldest" -> age, "client" ->
    // customer).
    std::vector<Mention> columns_at(const QuestionText& text, std::size_t at, std::optional<DatasetValue::Kind> kind = std::nullopt) const;
    // Every unused place that names a column of `kind`.
    std::vector<Mention> column_mentions(const QuestionText& text, std::optional<DatasetValue::Kind> kind = std::nullopt) const;
    // Category values named at `at`, longest first (several when the same words are a value of several
    // columns); where none is named whole, the one value a distinctive word is part of ("blog" for
    // "/blog/launch-notes", "Northwind" for "Northwind Ltd"), or the value an adjective pertains to
    // ("German" for Germany).
    std::vector<Mention> values_at(const QuestionText& text, std::size_t at) const;
    // A column's present values, lower case -> as spelt.
    const std::map<std::string, std::string>& values_of(std::size_t column) const;
    // The closest values to `word` among category columns (edit distance at most a quarter of its length).
    std::vector<Mention> closest_values(const std::string& word) const;

    // The unit a column's name ends with ("cm" for "length_cm", "hour" for "resolution_hours"); empty
    // when none.
    const std::string& unit_of(std::size_t column) const { return m_units[column]; }
    // How directly a question word means one of a column's own words (not its unit); none when not.
    std::optional<WordLink> word_link(const std::string& word, std::size_t column) const;
    // The lexicon's meaning of a word, computed once per vocabulary.
    const WordMeaning& meaning(const std::string& word) const;
    const Lexicon* lexicon() const { return m_lexicon.get(); }

    // The numeric column named like an amount (amount, total, revenue, value; a price or cost as last
    // resort unless `only_amounts`).
    std::optional<std::size_t> amount_column(bool only_amounts = false) const;
    // Date columns in the order of the source.
    std::vector<std::size_t> date_columns() const;
    bool is_category(std::size_t column) const;
    // The source's own noun in the singular ("order" for sales_orders) and words naming the source.
    const std::string& noun() const { return m_noun; }
    bool names_source(const std::string& word) const;

private:
    // An adjective's link to a column through the attribute it describes, named by a word of the
    // column's root ("cheapest": cost, named by "spend"); none otherwise.
    std::optional<WordLink> attribute_link(const WordMeaning& asked, std::size_t column) const;
    // Whether `word` names what the column's unit measures ("time" for a column in hours).
    bool measures_unit_kind(const std::string& word, std::size_t column) const;
    // The one one-word state a verb form at `at` names by its base form ("canceled" -> Cancelled).
    std::optional<Mention> value_of_verb_at(const QuestionText& text, std::size_t at) const;
    // The one value whose words hold the word at `at`, when no other value holds it.
    std::optional<Mention> value_part_at(const QuestionText& text, std::size_t at) const;
    // The one one-word value an adjective at `at` pertains to ("German" -> Germany).
    std::optional<Mention> value_of_adjective_at(const QuestionText& text, std::size_t at) const;
    // Adds the one-word values spelt `word` to `found`; false when they and `found` are not one value.
    bool add_one_word_value(const std::string& word, std::optional<Mention>& found) const;
    // The columns a single word names by meaning, the most direct link only.
    std::vector<Mention> linked_columns(const QuestionText& text, std::size_t at, std::optional<DatasetValue::Kind> kind) const;

    const DatasetSource& m_source;
    std::shared_ptr<const Lexicon> m_lexicon;
    std::vector<std::vector<std::string>> m_column_words;  // without the unit
    std::vector<std::vector<std::string>> m_column_spelt;  // the same in lower case as spelt
    std::vector<std::string> m_units;
    mutable std::map<std::string, WordMeaning> m_meanings;
    mutable std::map<std::string, bool> m_kinds_of_noun;
    std::vector<std::map<std::string, std::string>> m_values;
    std::multimap<std::string, std::pair<std::vector<std::string>, Mention>> m_value_index;  // first word -> (words, mention)
    std::map<std::string, std::optional<Mention>> m_value_parts;  // a word of longer values -> the one value holding it; none when several do
    std::string m_noun;
    std::vector<std::string> m_source_words;
};

std::string readable_column(const std::string& column);

}  // namespace halvex
