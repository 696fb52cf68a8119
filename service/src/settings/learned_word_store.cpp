/*
 * Keeps an organisation's learned words as one JSON array in a single setting, so each change
 * reads the whole list, alters it and writes it back. Words are normalised both when stored and
 * when looked up, which lets plain comparison match them. Reading applies the same bounds as
 * learning, so a stored value that breaks them cannot bring bad entries back. New words go to the
 * front, and that order is what makes the list newest first.
 */
#include "settings/learned_word_store.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "core/clock.h"

namespace halvex {

const char* const learned_words_setting = "learned_words";

namespace {

// Learning and forgetting read, change and write the whole list: one at a time.
std::mutex list_changes;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "é" is the
// bytes C3 A9 and counts as one.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string lower_case_ascii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Expects a word that is already normalised. The word is measured in characters, the names in
// bytes.
std::optional<Error> bounds_problem(const LearnedWord& word) {
    if (word.word.empty()) return bad_request("A learned word must not be empty.");
    if (characters(word.word) > max_learned_word_characters)
        return bad_request("A learned word may have at most " + std::to_string(max_learned_word_characters) + " characters.");
    if (word.dataset.empty() || word.column.empty()) return bad_request("A learned word needs a dataset and a column.");
    for (const std::string* name : {&word.dataset, &word.column, &word.value})
        if (name->size() > max_learned_name_bytes)
            return bad_request("Dataset, column and value names of a learned word may have at most 255 bytes.");
    return std::nullopt;
}

// Column and value are left out on purpose of the match: within a dataset a word has one meaning,
// while another dataset may give it a different one.
bool same_entry(const LearnedWord& a, const std::string& word, const std::string& dataset) { return a.word == word && a.dataset == dataset; }

}  // namespace

// White space is only remembered when met and written as one space before the next other
// character, so trailing space never gets in: "  Net   Sales " becomes "net sales".
std::string normalised_word(const std::string& word) {
    std::string text;
    bool space = false;
    for (char c : word) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // Leading white space finds the text still empty and leaves no space pending.
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        space = false;
        text += c;
    }
    return lower_case_ascii(text);
}

std::vector<LearnedWord> learned_words_from_json(const nlohmann::json& value) {
    std::vector<LearnedWord> words;
    if (!value.is_array()) return words;
    for (const nlohmann::json& entry : value) {
        // Counts the entries kept, not those read, so dropped entries do not use up the limit.
        if (words.size() == max_learned_words) break;
        if (!entry.is_object()) continue;
        auto text = [&entry](const char* name) {
            auto member = entry.find(name);
            return member != entry.end() && member->is_string() ? member->get<std::string>() : std::string();
        };
        auto learned_at = entry.find("learnedAt");
        LearnedWord word{normalised_word(text("word")), text("dataset"), text("column"), text("value"),
                         learned_at != entry.end() && learned_at->is_number_integer() ? learned_at->get<std::int64_t>() : 0};
        if (bounds_problem(word)) continue;
        // The first of two entries for the same word and dataset stays, which is the newer one in
        // a list written by learn.
        if (std::any_of(words.begin(), words.end(), [&](const LearnedWord& kept) { return same_entry(kept, word.word, word.dataset); })) continue;
        words.push_back(std::move(word));
    }
    return words;
}

nlohmann::json learned_word_json(const LearnedWord& word) {
    return {{"word", word.word}, {"dataset", word.dataset}, {"column", word.column}, {"value", word.value}, {"learnedAt", word.learned_at}};
}

std::vector<LearnedWord> LearnedWordStore::list(const std::string& organisation_id) {
    // The empty user id picks the record shared by the organisation, the same scope that keep
    // writes, and not a member's own setting under this key.
    SettingsFilter filter{std::string(), organisation_id, std::string(learned_words_setting), std::nullopt, 1};
    auto records = m_settings.list(filter, {"", {organisation_id}});
    if (records.empty()) return {};
    // With exceptions turned off, text that is not JSON parses to a discarded value; that is no
    // array, so the result is an empty list.
    return learned_words_from_json(nlohmann::json::parse(records.front().value_json, nullptr, false));
}

Status LearnedWordStore::learn(const std::string& organisation_id, LearnedWord word) {
    word.word = normalised_word(word.word);
    // Checked after normalising, because a word of white space alone only then becomes empty.
    if (auto problem = bounds_problem(word)) return *problem;
    std::lock_guard<std::mutex> lock(list_changes);
    std::vector<LearnedWord> words = list(organisation_id);
    // Removing the old meaning before counting lets a full list still change a word: of 200
    // entries 199 remain, and the new one fits.
    std::erase_if(words, [&](const LearnedWord& kept) { return same_entry(kept, word.word, word.dataset); });
    if (words.size() >= max_learned_words)
        return bad_request("This workspace already keeps " + std::to_string(max_learned_words) +
                           " learned words; remove some in Settings before the analyst learns more.");
    // Overwrites whatever time the caller passed in.
    word.learned_at = now_ms();
    words.insert(words.begin(), std::move(word));
    keep(organisation_id, words);
    return success();
}

bool LearnedWordStore::forget(const std::string& organisation_id, const std::string& word, const std::string& dataset) {
    std::lock_guard<std::mutex> lock(list_changes);
    std::vector<LearnedWord> words = list(organisation_id);
    std::string wanted = normalised_word(word);
    if (!std::erase_if(words, [&](const LearnedWord& kept) { return same_entry(kept, wanted, dataset); })) return false;
    keep(organisation_id, words);
    return true;
}

// Replaces the whole stored list, so callers hold list_changes from their read until this write;
// otherwise a change made in between would be lost.
void LearnedWordStore::keep(const std::string& organisation_id, const std::vector<LearnedWord>& words) {
    nlohmann::json value = nlohmann::json::array();
    for (const LearnedWord& word : words) value.push_back(learned_word_json(word));
    m_settings.upsert("", organisation_id, learned_words_setting, value.dump());
}

}  // namespace halvex
