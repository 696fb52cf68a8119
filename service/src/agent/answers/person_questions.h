#pragma once

#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/question_words.h"

namespace halvex {

// Answers for which the analyst needs the person first, or which follow up such a question:
// - a request to connect a system: the secure setup form ("integration_setup") with what is known of
//   the system, so that credentials are typed into a form instead of the conversation;
// - a request that would change or remove data: an approval ("Approve: …" or "Cancel");
// - the approved or cancelled request, and the note that a secure configuration was saved.
// None for every other question.
std::optional<AnalystAnswer> answer_needing_a_person(const Words& words, const std::string& question);

}  // namespace halvex
