/*
 * Finds which columns and which category values of one data source the words of a question name.
 * The constructor splits each column name into words and a unit and indexes the values of text
 * columns; later calls match question tokens against these tables. Literal names and values are
 * tried first, and word meanings from the lexicon serve when they find nothing, so without a
 * lexicon only the literal rules work. Longer matches win over shorter ones, ties are returned
 * together, and lookups of a value by a related word give up when it could mean two values.
 */
#include "agent/understanding/column_vocabulary.h"

#include <algorithm>
#include <set>

#include "agent/understanding/question_words.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/units.h"
#include "core/edit_distance.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

// Last words too general to name a column on their own.
const std::set<std::string> generic_words = {"id", "date", "name", "at", "time", "type", "key", "no", "number", "code", "on", "by", "of"};
// A category column has at most this many different values; only these are matched as filter values.
constexpr std::size_t max_category_values = 500;

// The verb a past-participle value is made from: "refunded" -> "refund", "cancelled" -> "cancel",
// "shipped" -> "ship"; none for other words or stems shorter than 4 letters.
std::vector<std::string> verb_stems(const std::string& word) {
    std::vector<std::string> stems;
    // With six letters or more, at least four remain once "ed" is gone, so "added" gives no stem.
    if (word.size() < 6 || word.compare(word.size() - 2, 2, "ed") != 0) return stems;
    std::string bare = word.substr(0, word.size() - 2);
    stems.push_back(bare);
    // A doubled last letter may come from the ending, so both forms are kept: "shipped" gives
    // "shipp" and "ship", and whichever is no real word simply never matches. The length test
    // keeps the shortened form at four letters.
    if (bare.size() >= 5 && bare.back() == bare[bare.size() - 2]) stems.push_back(bare.substr(0, bare.size() - 1));
    stems.erase(std::remove_if(stems.begin(), stems.end(), [](const std::string& stem) { return stem.size() < 4; }), stems.end());
    return stems;
}

}  // namespace

std::string readable_column(const std::string& column) {
    std::string text;
    for (std::size_t i = 0; i < column.size(); ++i) {
        // Walks the name once: "fuelCost_eur" becomes "fuel cost eur". Only a capital right after
        // a small letter starts a new word and is lowered, so a run of capitals stays together.
        // The casts to unsigned char are needed because the character tests are undefined for
        // negative values, which bytes outside ASCII can have.
        char c = column[i];
        if (c == '_' || c == '-') c = ' ';
        // camelCase -> "camel case"
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(column[i - 1]))) text += ' ';
        text += std::isupper(static_cast<unsigned char>(c)) && i > 0 && std::islower(static_cast<unsigned char>(column[i - 1]))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : c;
    }
    return text;
}

ColumnVocabulary::ColumnVocabulary(const DatasetSource& source, std::shared_ptr<const Lexicon> lexicon)
    : m_source(source), m_lexicon(std::move(lexicon)) {
    m_source_words = name_words(readable_column(source.name));
    m_noun = row_noun(source);
    // Sized up front so that a column's index is valid in these tables even for columns that get
    // no values or unit.
    m_values.resize(source.columns.size());
    m_units.resize(source.columns.size());
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        QuestionText name(readable_column(source.columns[column]));
        std::vector<std::string> words, spelt;
        // Two forms are kept side by side: the token's word for literal matching and the
        // lower-case spelling for comparing meanings. Both lists must lose the unit together.
        for (const QuestionToken& token : name.tokens) words.push_back(token.word), spelt.push_back(lower_case(token.raw));
        // "length_cm", "resolution_hours": a unit after the words that name the column.
        if (words.size() > 1 && source.column_kinds[column] == Kind::number &&
            (unit_named(words.back()) || (m_lexicon && m_lexicon->is_unit(words.back())))) {
            m_units[column] = words.back();
            words.pop_back();
            spelt.pop_back();
        }
        // Stored before the text check below, so that number and date columns also have an entry
        // and the position stays equal to the column's index.
        m_column_words.push_back(words);
        m_column_spelt.push_back(spelt);
        if (source.column_kinds[column] != Kind::text) continue;
        for (const auto& row : source.rows) {
            const DatasetValue& value = row[column];
            // The key is in lower case and the first spelling met is kept: after "Berlin", a row
            // with "BERLIN" adds nothing.
            if (value.present()) m_values[column].try_emplace(lower_case(value.text), value.text);
            // Stops at 501 different values, one over the limit, which is just enough for
            // is_category to turn the column down without storing the rest.
            if (m_values[column].size() > max_category_values) break;
        }
        if (!is_category(column)) continue;
        for (const auto& [lower, spelt] : m_values[column]) {
            std::vector<std::string> words = name_words(spelt);
            if (words.empty()) continue;
            // Values are filed under their first word, so a question token finds its candidates
            // directly: "New York" is under "new", and the full word list is kept to check the
            // words that follow.
            m_value_index.emplace(words.front(), std::make_pair(words, Mention{column, 0, words.size(), spelt}));
            // Going through a set counts a word repeated within one value once, so that the value
            // does not clash with itself below.
            if (words.size() > 1)
                for (const std::string& word : std::set<std::string>(words.begin(), words.end())) {
                    auto [part, added] = m_value_parts.try_emplace(word, Mention{column, 0, 1, spelt});
                    // A word found in a second value is emptied, not erased, so a third value
                    // cannot claim it again. With "New York" and "New Jersey", "new" names neither
                    // as a part, while "york" and "jersey" still work.
                    if (!added) part->second.reset();
                }
            // A one-word state is also named by its verb: "excluding refunds" names "Refunded".
            if (words.size() == 1)
                for (const std::string& stem : verb_stems(words.front()))
                    m_value_index.emplace(stem, std::make_pair(std::vector<std::string>{stem}, Mention{column, 0, 1, spelt}));
        }
    }
}

bool ColumnVocabulary::is_category(std::size_t column) const {
    // Relies on the constructor having filled the column's values, since the size reached there
    // decides.
    return m_source.column_kinds[column] == Kind::text && m_values[column].size() <= max_category_values;
}

// How far up the records' noun a word may be and still name them: "people" for employees (employee ->
// worker -> person), not "change" for trips (trip -> journey -> travel -> change of location -> change).
constexpr int close_kin = 3;

bool ColumnVocabulary::names_source(const std::string& word) const {
    // The literal names are tested first and need no lexicon. When the noun is "record" they are
    // the only ones accepted, because the test of meaning below is skipped.
    if (std::find(m_source_words.begin(), m_source_words.end(), word) != m_source_words.end() || word == m_noun) return true;
    // "people" and "workers" for employees: a word whose meaning the records' noun is a kind of.
    if (!m_lexicon || m_noun == "record" || word.size() < 4 || is_function_word(word)) return false;
    // Answers are remembered, negative ones too, since the same word is asked about for one column
    // after another.
    auto known = m_kinds_of_noun.find(word);
    if (known != m_kinds_of_noun.end()) return known->second;
    bool kind = false;
    for (const std::string& base : m_lexicon->base_forms(word, PartOfSpeech::noun))
        if (m_lexicon->is_kind_of(m_noun, base, close_kin)) kind = true;
    m_kinds_of_noun.emplace(word, kind);
    return kind;
}

// Maps lower-case values to their spelling in the data. It is empty for a column that is not text,
// and for one over the category limit it holds only the values read before the stop.
const std::map<std::string, std::string>& ColumnVocabulary::values_of(std::size_t column) const { return m_values[column]; }

std::vector<Mention> ColumnVocabulary::columns_at(const QuestionText& text, std::size_t at, std::optional<Kind> kind) const {
    std::vector<Mention> found;
    // For each column the rules run from the fullest name to a single word, and the first that
    // fits decides the length. For "fuel_cost_eur" with the unit "eur", "fuel cost eur" gives 3,
    // "fuel cost" gives 2 and "eur" alone gives 1.
    for (std::size_t column = 0; column < m_column_words.size(); ++column) {
        if (kind && m_source.column_kinds[column] != *kind) continue;
        const auto& words = m_column_words[column];
        if (words.empty()) continue;
        const std::string& unit = m_units[column];
        if (!unit.empty() && text.matches(at, [&] { auto all = words; all.push_back(unit); return all; }()))
            found.push_back({column, at, words.size() + 1, ""});
        else if (text.matches(at, words) && (unit.empty() || words.size() > 1 || !names_source(words.front())))
            found.push_back({column, at, words.size(), ""});  // "trip_days" is not named by "trips" alone
        else if (words.size() > 2 && text.matches(at, {words[0], words[1]})) found.push_back({column, at, 2, ""});  // "fuel cost" for "fuel_cost_eur"
        else if (!unit.empty() && text.matches(at, {unit})) found.push_back({column, at, 1, ""});  // "over 20 cm"
        else if (words.size() > 1 && !generic_words.count(words.back()) && text.matches(at, {words.back()}))
            found.push_back({column, at, 1, ""});
        else if (words.size() > 1 && !generic_words.count(words.front()) && !names_source(words.front()) && text.matches(at, {words.front()}) &&
                 generic_words.count(words.back()))
            found.push_back({column, at, 1, ""});  // "opened" for "opened_at", "discount" for "discount_code"
    }
    // Meanings are looked up only when no column is named literally at this position, so a related
    // word cannot compete with an exact one.
    if (found.empty()) found = linked_columns(text, at, kind);
    for (Mention& m : found) {
        // "closed date" names "closed_at" with its trailing word
        if (m_source.column_kinds[m.column] == Kind::date && text.matches(at + m.length, {"date"})) ++m.length;
        // "resolution time in hours", "length in cm": what the unit measures and the unit after it
        const std::string& unit = m_units[m.column];
        if (unit.empty()) continue;
        // A token already marked as used belongs to another part of the question and must not be
        // swallowed.
        if (at + m.length < text.size() && !text.tokens[at + m.length].used && measures_unit_kind(text.word(at + m.length), m.column)) ++m.length;
        // For "resolution time in hours" and a column "resolution_hours", the length grows from 1
        // to 2 with "time" and to 4 with "in hours".
        if (text.matches(at + m.length, {"in", unit})) m.length += 2;
    }
    std::stable_sort(found.begin(), found.end(), [](const Mention& a, const Mention& b) { return a.length > b.length; });
    if (!found.empty()) {
        // Lengths are compared after the extensions above. With "fuel_cost" and "fuel_type", the
        // words "fuel cost" match 2 and 1 tokens, so only the first column stays; columns of equal
        // length all stay, in source order.
        std::size_t longest = found.front().length;
        found.erase(std::remove_if(found.begin(), found.end(), [longest](const Mention& m) { return m.length < longest; }), found.end());
    }
    return found;
}

const WordMeaning& ColumnVocabulary::meaning(const std::string& word) const {
    // The reference returned points into the cache, and callers hold one while asking for other
    // words. The container must therefore keep its elements in place as it grows.
    auto found = m_meanings.find(word);
    if (found == m_meanings.end()) found = m_meanings.emplace(word, WordMeaning(word, m_lexicon.get())).first;
    return found->second;
}

std::optional<WordLink> ColumnVocabulary::word_link(const std::string& word, std::size_t column) const {
    if (!m_lexicon || is_function_word(word) || is_measure_word(word)) return std::nullopt;
    // A unit names the columns measured in it, never one named by a word made from it: "hours" are
    // no "hourly rate", which is money per hour.
    if (unit_named(singular(word))) return std::nullopt;
    std::optional<WordLink> best;
    const WordMeaning& asked = meaning(word);
    // The words as the name spells them: "total_sales" means revenue as "sales", not as "sale".
    for (const std::string& own : m_column_spelt[column]) {
        // Words such as "date" or the records' own noun occur in too many names to tell columns
        // apart, so they cannot link.
        if (generic_words.count(singular(own)) || is_function_word(own) || names_source(singular(own))) continue;
        auto link = asked.link_to(meaning(own));
        // A smaller link value is a closer relation, and the closest over all words of the name is
        // kept.
        if (link && (!best || *link < *best)) best = link;
    }
    // "cheapest" for "spend": the attribute an adjective describes (cost) named by the column's word
    // of the same root.
    if (!best) best = attribute_link(asked, column);
    // "how much time", "time in days": a word naming what the column's unit measures.
    if (!best && measures_unit_kind(word, column)) best = WordLink::attribute;
    return best;
}

std::optional<WordLink> ColumnVocabulary::attribute_link(const WordMeaning& asked, std::size_t column) const {
    for (const auto& [lemma, link] : asked.lemmas()) {
        // Takes two steps: from the asked word to an attribute it describes, then from that
        // attribute to a word of the column. The second step must be a derivation or closer;
        // otherwise two loose relations in a row could tie almost any words together.
        if (link != WordLink::attribute) continue;
        const WordMeaning& attribute = meaning(lemma);
        for (const std::string& own : m_column_spelt[column]) {
            if (generic_words.count(singular(own)) || is_function_word(own) || names_source(singular(own))) continue;
            auto through = attribute.link_to(meaning(own));
            if (through && *through <= WordLink::derivation) return WordLink::attribute;
        }
    }
    return std::nullopt;
}

bool ColumnVocabulary::measures_unit_kind(const std::string& word, std::size_t column) const {
    if (!m_lexicon || m_units[column].empty() || is_function_word(word)) return false;
    const auto kinds = m_lexicon->unit_kinds(m_units[column]);
    // Only the word itself or its base form may name what the unit measures; looser relations are
    // ignored here.
    for (const auto& [lemma, link] : meaning(word).lemmas())
        if (link <= WordLink::base_form && std::find(kinds.begin(), kinds.end(), lemma) != kinds.end()) return true;
    return false;
}

std::vector<Mention> ColumnVocabulary::linked_columns(const QuestionText& text, std::size_t at, std::optional<Kind> kind) const {
    std::vector<Mention> found;
    if (!m_lexicon || at >= text.size() || text.tokens[at].used || text.tokens[at].quoted) return found;
    const std::string raw = lower_case(text.tokens[at].raw);
    // Very short words and those with digits are left to the literal rules.
    if (raw.size() < 3 || raw.find_first_of("0123456789") != std::string::npos) return found;
    for (std::size_t column = 0; column < m_column_words.size(); ++column) {
        if (kind && m_source.column_kinds[column] != *kind) continue;
        // A word of the name that names it alone by no rule above ("cost" for "fuel_cost_eur") is
        // still the same word.
        auto link = word_link(raw, column);
        if (!link) continue;
        // Keeps only the columns with the closest link seen so far: a weaker one is skipped, an
        // equal one joins, and a closer one first clears the list. All entries therefore share one
        // link, and comparing with the first is enough.
        if (!found.empty() && *link > found.front().link) continue;
        if (!found.empty() && *link < found.front().link) found.clear();
        found.push_back({column, at, 1, "", *link});
    }
    return found;
}

std::vector<Mention> ColumnVocabulary::column_mentions(const QuestionText& text, std::optional<Kind> kind) const {
    std::vector<Mention> found;
    // Moves on by one token, not by the length of a match, so overlapping mentions are returned:
    // "fuel cost" can name "fuel_cost" at its first word and again at "cost" with length 1.
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto here = columns_at(text, at, kind);
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

std::vector<Mention> ColumnVocabulary::values_at(const QuestionText& text, std::size_t at) const {
    std::vector<Mention> found;
    // A quoted value is compared whole: "x' OR '1'='1" is one value, whatever its punctuation.
    if (at < text.size() && text.tokens[at].quoted && !text.tokens[at].used) {
        for (std::size_t column = 0; column < m_values.size(); ++column) {
            if (!is_category(column)) continue;
            // The stored keys are in lower case, so the token's word has to be as well.
            auto value = m_values[column].find(text.tokens[at].word);
            if (value != m_values[column].end()) found.push_back({column, at, 1, value->second});
        }
        // Returns even when nothing was found, so a quoted text is never taken apart by the word
        // rules below.
        return found;
    }
    auto [first, last] = m_value_index.equal_range(text.word(at));
    for (auto it = first; it != last; ++it) {
        const auto& [words, mention] = it->second;
        if (!text.matches(at, words)) continue;
        // Works on a copy, because the indexed mention is shared between questions and has no
        // position of its own.
        Mention match = mention;
        match.at = at;
        found.push_back(match);
    }
    std::stable_sort(found.begin(), found.end(), [](const Mention& a, const Mention& b) { return a.length > b.length; });
    if (!found.empty()) {
        // "New" and "New York" are both filed under "new"; in "sales in new york" the second
        // matches two words and the first is dropped. The same value in two columns stays twice.
        std::size_t longest = found.front().length;
        found.erase(std::remove_if(found.begin(), found.end(), [longest](const Mention& m) { return m.length < longest; }), found.end());
    }
    if (found.empty()) {
        // The fallbacks run in this order and stop at the first success: a verb for a state, a
        // part of a longer value, then a related adjective.
        if (auto state = value_of_verb_at(text, at)) found.push_back(*state);
        else if (auto part = value_part_at(text, at)) found.push_back(*part);
        else if (auto pertained = value_of_adjective_at(text, at)) found.push_back(*pertained);
    }
    return found;
}

std::optional<Mention> ColumnVocabulary::value_of_verb_at(const QuestionText& text, std::size_t at) const {
    if (!m_lexicon || at >= text.size() || text.tokens[at].used || text.tokens[at].quoted) return std::nullopt;
    std::optional<Mention> found;
    // "refunding" can reach "Refunded" through the base form "refund", which the constructor filed
    // as a stem. If the base forms lead to different values, none is returned.
    for (const std::string& base : m_lexicon->base_forms(lower_case(text.tokens[at].raw), PartOfSpeech::verb))
        if (!add_one_word_value(base, found)) return std::nullopt;
    if (found) found->at = at;
    return found;
}

bool ColumnVocabulary::add_one_word_value(const std::string& word, std::optional<Mention>& found) const {
    auto [first, last] = m_value_index.equal_range(word);
    for (auto it = first; it != last; ++it) {
        const auto& [words, mention] = it->second;
        // The index is keyed by first word, so "new" also brings up "New York"; such longer values
        // are not meant by one word.
        if (words.size() != 1) continue;
        // Finding the same value again is no conflict, but the same text in another column is.
        // After false, the mention still holds the first candidate, so callers must discard it.
        if (found && (found->column != mention.column || found->value != mention.value)) return false;
        found = mention;
    }
    return true;
}

std::optional<Mention> ColumnVocabulary::value_part_at(const QuestionText& text, std::size_t at) const {
    if (at >= text.size() || text.tokens[at].used) return std::nullopt;
    const std::string& word = text.word(at);
    auto part = m_value_parts.find(word);
    // An empty entry marks a word shared by several values, which is treated like an unknown one.
    if (part == m_value_parts.end() || !part->second) return std::nullopt;
    // A word that names a column, the records or anything general is no part of one value, nor is a
    // verb's inflected form ("started" in "/docs/getting-started").
    if (word.size() < 4 || generic_words.count(word) || is_function_word(word) || names_source(word)) return std::nullopt;
    if (m_lexicon)
        for (const std::string& base : m_lexicon->base_forms(word, PartOfSpeech::verb))
            if (base != word) return std::nullopt;
    // A word in any column's name is more likely to mean that column, so it is refused even if
    // just one value contains it.
    for (const auto& words : m_column_words)
        if (std::find(words.begin(), words.end(), word) != words.end()) return std::nullopt;
    Mention mention = *part->second;
    mention.at = at;
    return mention;
}

std::optional<Mention> ColumnVocabulary::value_of_adjective_at(const QuestionText& text, std::size_t at) const {
    if (!m_lexicon || at >= text.size() || text.tokens[at].used || text.tokens[at].quoted) return std::nullopt;
    std::string word = lower_case(text.tokens[at].raw);
    if (word.size() < 4 || is_function_word(word) || !m_lexicon->knows(word, PartOfSpeech::adjective)) return std::nullopt;
    std::optional<Mention> found;
    // Follows only derivations, the way "german" would lead to a value "Germany" if the lexicon
    // relates them. As with verbs, two different values cancel each other.
    for (const auto& [lemma, link] : meaning(word).lemmas())
        if (link == WordLink::derivation && !add_one_word_value(lemma, found)) return std::nullopt;
    if (found) found->at = at;
    return found;
}

std::vector<Mention> ColumnVocabulary::closest_values(const std::string& word) const {
    std::vector<Mention> found;
    // One typing slip in a short word, two in a long one.
    std::size_t best = word.size() >= 8 ? 2 : 1;
    if (word.size() < 4 || generic_words.count(word)) return found;
    for (std::size_t column = 0; column < m_values.size(); ++column) {
        if (!is_category(column)) continue;
        for (const auto& [lower, spelt] : m_values[column]) {
            for (const std::string& part : name_words(spelt)) {
                // Each word of a value is compared by itself, so a slip in "york" can still find
                // "New York". A distance of 0 is no slip and is skipped.
                std::size_t distance = edit_distance(word, part);
                if (distance > best || distance == 0) continue;
                if (distance < best) found.clear(), best = distance;
                // Position and length stay 0, because these are suggestions for a word and not
                // matches in the question.
                found.push_back({column, 0, 0, spelt});
                // One close word is enough; going on could list the same value twice.
                break;
            }
        }
    }
    return found;
}

std::optional<std::size_t> ColumnVocabulary::amount_column(bool only_amounts) const {
    static const std::set<std::string> amount_words = {"amount", "total", "revenue", "value", "sale", "turnover", "income", "price", "cost"};
    std::optional<std::size_t> fallback;
    for (std::size_t column = 0; column < m_column_words.size(); ++column) {
        if (m_source.column_kinds[column] != Kind::number || m_column_words[column].empty()) continue;
        // The unit has already been taken off, so "fuel_cost_eur" ends in "cost" when "eur" is
        // known as a unit.
        const std::string& last = m_column_words[column].back();
        if (!amount_words.count(last)) continue;
        // A true amount wins at once, while a price or cost only waits as a fallback: with
        // "unit_price" before "order_total", the total is returned. With only_amounts set, a
        // source that has just prices gives none.
        if (last != "price" && last != "cost") return column;
        if (!fallback && !only_amounts) fallback = column;
    }
    return fallback;
}

std::vector<std::size_t> ColumnVocabulary::date_columns() const {
    // Keeps the order of the source's columns and is empty when there is no date column.
    std::vector<std::size_t> dates;
    for (std::size_t column = 0; column < m_source.columns.size(); ++column)
        if (m_source.column_kinds[column] == Kind::date) dates.push_back(column);
    return dates;
}

}  // namespace halvex
