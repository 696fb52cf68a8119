#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.h"
#include "settings/learned_word.h"
#include "settings/settings_store.h"

namespace halvex {

// The word as it is kept and matched: trimmed, lower case, runs of white space as one space.
std::string normalised_word(const std::string& word);

// The learned words of a stored setting value; entries that are not well-formed or break the bounds
// are dropped (the value may have been written by any member through the settings API).
std::vector<LearnedWord> learned_words_from_json(const nlohmann::json& value);
nlohmann::json learned_word_json(const LearnedWord& word);

// An organisation's learned words, kept as one of its settings.
class LearnedWordStore {
public:
    explicit LearnedWordStore(SettingsStore& settings) : m_settings(settings) {}

    // The organisation's words, newest first.
    std::vector<LearnedWord> list(const std::string& organisation_id);
    // Keeps the word, replacing what it meant in the same dataset; refuses a word longer than
    // max_learned_word_characters, names longer than max_learned_name_bytes and a new word beyond
    // max_learned_words.
    Status learn(const std::string& organisation_id, LearnedWord word);
    // Removes the word from the dataset; false when it was not kept.
    bool forget(const std::string& organisation_id, const std::string& word, const std::string& dataset);

private:
    void keep(const std::string& organisation_id, const std::vector<LearnedWord>& words);

    SettingsStore& m_settings;
};

// The setting the words are kept under.
extern const char* const learned_words_setting;

}  // namespace halvex
