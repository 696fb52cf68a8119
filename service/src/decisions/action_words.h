#pragma once

#include <string>

#include "agent/understanding/question_words.h"

namespace halvex {

// Leads the request the agent is sent once the person approved a change ("Approve: delete …"), so
// that the analyst does not ask a second time.
inline const std::string approved_request_prefix = "Approve: ";

// Whether the words ask to change or remove stored data ("delete my sales data", "please rename the
// orders table", "I want to remove duplicates"). Reading, reporting and exporting do not count, nor
// does a question about change ("How did revenue change last month?").
bool asks_to_change_data(const Words& words);

// Whether the words ask to keep data: in the workspace's analytics, or in the knowledge base.
bool asks_to_keep_in_analytics(const Words& words);
bool asks_to_keep_in_knowledge(const Words& words);

}  // namespace halvex
