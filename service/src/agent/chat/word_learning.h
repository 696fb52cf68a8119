#pragma once

#include <string>

#include "agent/chat/offered_choice.h"
#include "audit/audit_store.h"
#include "datasets/organisation_records.h"
#include "settings/learned_word_store.h"

namespace halvex {

// Whose workspace learns, and where it keeps and logs what it learned.
struct WordLearner {
    LearnedWordStore& store;
    AuditStore& audit;
    std::string user_id;
    std::string organisation_id;
};

// Keeps the word a picked option teaches (word_taught_by_choice, against the dataset the choice was
// offered for) as the organisation's and writes the learning to the action log. A word the bounds
// refuse is not kept; the refusal and its reason are logged instead.
void learn_from_choice(const ChosenOption& chosen, const OrganisationRecords& records, const WordLearner& learner);

// "“spend” as Cost in sales_orders": the learned word in the action log's words.
std::string learned_word_summary(const LearnedWord& word);

}  // namespace halvex
