#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "agent/chat/analyst.h"
#include "agent/chat/last_query_store.h"
#include "agent/chat/offered_choice.h"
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
    bool regenerate = false;  // the new answer replaces the continued conversation's last answer to the same question
    // The tokens this question may use, question and answer together (its share of the month): the
    // answer is shortened to fit. 0 leaves only the answer's own bounds.
    std::int64_t max_tokens = 0;
    std::vector<AttachedFile> files = {};  // files sent with the question, decoded
};

// The fewest tokens an answer needs: a question whose own tokens leave less than this of its share
// is refused before it is answered.
constexpr std::int64_t min_answer_tokens = 64;

// How the answer is paced on the wire: each tool step and each answer piece takes at least this
// long, so that a person can follow the agent's progress and the streamed text.
struct AgentPace {
    std::chrono::milliseconds step{250};
    std::chrono::milliseconds piece{12};
    // How often the answer received so far is written down while it streams.
    std::chrono::milliseconds save_every{250};
    // A long answer goes out in at most this many pieces, so that it streams in a few seconds.
    std::size_t max_pieces = 250;
};

// Where a finished exchange goes.
struct TurnRecords {
    ConversationStore& conversations;
    UsageStore& usage;
    LastQueryStore& last_queries;
    // Learns from a question that picks one of the choices the conversation's last answer offered; may be empty.
    std::function<void(const ChosenOption&)> learn_choice = {};
};

// Streams one answer as events: "thinking"; "conversation.started" with the conversation id; in
// agent mode "plan.created", then per step "tool_start"/"tool.progress" (started, then completed or
// failed)/"tool_complete" and any "finding.created"; the answer as "token" pieces; "complete" with the
// conversation id, sources, usage, structured result and any question back to the user (also sent as
// "interaction.required"). The answer, its structured result and any question back are first held to
// their bounds (AnswerBounds, and the turn's token share), so the tokens counted are those of the
// bounded answer. A continued conversation's last query is handed to the analyst for follow-ups, and
// the answer's query is kept as the new last one (an answer without one keeps only the conversation's
// dataset, so that nothing follows up on it). An answer that offers choices about a dataset keeps them
// too: a next question that picks one is handed to `learn_choice`. Failures end with an "error" event.
// The exchange is stored from the start and the answer text as it goes out: when the client goes
// away the work stops, and the question, the text streamed so far and its tokens are kept as an
// "interrupted" exchange.
void stream_chat_turn(const ChatTurn& turn, const AnalystWorkspace& workspace, TurnRecords records, const AgentPace& pace,
                      BodyWriter& writer);

}  // namespace halvex
