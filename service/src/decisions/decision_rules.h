#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

// What the decision service learns about one attached file.
struct AttachmentFacts {
    std::string name;
    std::string kind;  // "spreadsheet", "document", "image" or "other"
    std::optional<std::int64_t> row_count;
    std::string domain;  // detected topic of a spreadsheet's columns, empty when unknown
};

// One evaluation: a new message, or an answer (`option`) to the open decision.
struct EvaluationInput {
    std::string message;
    std::optional<std::string> option;
    bool agent_mode = true;
    std::vector<AttachmentFacts> attachments;
};

// The outcome: the conversation's new state and either a decision for the user or the request to run.
struct Evaluation {
    nlohmann::json state;
    nlohmann::json decision;           // null when none
    nlohmann::json execution_request;  // null when none
};

// A fresh state: no open question, nothing approved or refused.
nlohmann::json initial_decision_state(const std::string& state_id);

// Decides what happens with a request given the conversation's stored state:
// - an answer to the open question resolves it (or refuses, or asks again when not understood);
// - attached files without a stated use ask "How should I use this file?";
// - an agent-mode request that changes or removes data asks for confirmation;
// - anything else runs as asked.
// An option when no question is open has nothing to answer: the result is none.
std::optional<Evaluation> evaluate_request(const EvaluationInput& input, nlohmann::json state);

}  // namespace halvex
