#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "agent/analyst.h"
#include "agent/last_query_store.h"
#include "conversations/conversation_store.h"
#include "http/http_message.h"
#include "usage/usage_store.h"

namespace halvex {

// One question to the agent, already checked against the caller.
struct ChatTurn {
    std::string user_id;
    std::string organisation_id;  // empty when the user has none; usage then counts against the user
    std::string question;
    std::string source;           // the asking client's tag, stored with a new conversation
    std::optional<ConversationRecord> conversation;  // continued; none starts a new one
    bool agent_mode = false;
    int max_iterations = 6;
    std::string context;          // the client's context text for the question
};

// How the answer is paced on the wire: each tool step and each answer piece takes at least this
// long, so that a person can follow the agent's progress and the streamed text.
struct AgentPace {
    std::chrono::milliseconds step{250};
    std::chrono::milliseconds piece{12};
};

// Where a finished exchange goes.
struct TurnRecords {
    ConversationStore& conversations;
    UsageStore& usage;
    LastQueryStore& last_queries;
};

// Streams one answer as events: "thinking"; in agent mode "plan.created", then per step
// "tool_start"/"tool.progress" (started, then completed or failed)/"tool_complete" and any
// "finding.created"; the answer as "token" pieces; "complete" with the conversation id, sources,
// usage, structured result and any question back to the user. A continued conversation's last query
// is handed to the analyst for follow-ups, and the answer's query is kept as the new last one. Failures end with an "error" event. When the client goes away the
// work stops and nothing is stored or counted.
void stream_chat_turn(const ChatTurn& turn, const AnalystWorkspace& workspace, TurnRecords records, const AgentPace& pace,
                      BodyWriter& writer);

}  // namespace halvex
