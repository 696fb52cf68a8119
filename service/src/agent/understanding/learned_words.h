#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/question_text.h"
#include "datasets/organisation_records.h"
#include "settings/learned_word.h"

namespace halvex {

// What a learned word means, in words: "shipping cost", or "North (region)" for a value.
std::string learned_meaning(const std::string& column, const std::string& value);

// Hands each source the organisation's words learned for it (by dataset name).
void attach_learned_words(OrganisationRecords& records, const std::vector<LearnedWord>& words);

// A question as one source's learned words read it.
struct LearnedReading {
    std::string question;  // each learned word replaced by the column (or value) it means there
    std::string note;      // says which words were read so, for the interpretation line; empty when none was
};

// Replaces the source's learned words in the question with what they mean, as the option the member
// once chose did; a word whose column or value the source no longer holds is left alone, and so is a
// word that is part of a longer column or value name the question spells out.
LearnedReading read_learned_words(const std::string& question, const DatasetSource& source);

// How many of the source's learned words the question uses: each counts like a column's exact name
// when the question's fit to its sources is weighed.
int learned_word_count(const QuestionText& text, const DatasetSource& source);

// The word a member's choice teaches: `chosen` is one of the options offered for `asked`, the same
// question with one place rewritten to a column ("Shipping cost"), a value ("North") or both
// ("Region North") of `source`. None when the option differs otherwise or names nothing of the source.
std::optional<LearnedWord> word_taught_by_choice(const std::string& asked, const std::string& chosen, const DatasetSource& source);

}  // namespace halvex
