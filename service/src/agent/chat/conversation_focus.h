#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "agent/answers/analyst_answer.h"

namespace halvex {

// What a conversation carries from one question to the next: its last query (the base a follow-up
// changes) and the dataset it is about.
struct ConversationFocus {
    nlohmann::json last_query;  // null when the last answer computed nothing
    std::string dataset;        // empty before the conversation is about a dataset
};

// The focus from what the conversation kept and the client's context: a dataset the context says was
// just imported becomes the conversation's dataset.
ConversationFocus focus_of(const nlohmann::json& kept, const std::string& context);

// What to keep after an answer: its query when it computed one; otherwise only the dataset (the one
// it was about, else the conversation's), so that a follow-up to a question asked back or declined has
// no base. Null when there is neither.
nlohmann::json focus_after(const AnalystAnswer& answer, const ConversationFocus& before);

}  // namespace halvex
