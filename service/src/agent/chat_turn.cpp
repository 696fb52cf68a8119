/*
 * Runs one chat turn from question to stored exchange, sending events on the way. stream_chat_turn
 * announces the turn, then lets run_analyst work with a StreamObserver that reports the steps and
 * tells the analyst when the client has gone. The answer text is streamed next, and finish stores
 * and counts the exchange. The steps share one EventStream, and a failed send before finish ends
 * the turn with nothing stored.
 */
#include "agent/chat_turn.h"

#include <exception>
#include <thread>

#include "agent/answer_text.h"
#include "agent/event_stream.h"
#include "core/clock.h"
#include "http/request_log.h"

namespace halvex {

namespace {

constexpr std::size_t max_title_characters = 80;

// Turns the analyst's steps into progress events.
class StreamObserver final : public AnalystObserver {
public:
    StreamObserver(EventStream& events, const AgentPace& pace) : m_events(events), m_pace(pace) {}

    void tool_started(const std::string& tool) override {
        m_events.send("tool_start", {{"tool", tool}});
        m_events.send("tool.progress", {{"tool", tool}, {"status", "started"}});
        // The pause follows the start events, so the client already shows the tool as running
        // while it waits.
        std::this_thread::sleep_for(m_pace.step);
    }
    void tool_finished(const std::string& tool, bool ok, std::int64_t elapsed_ms, const std::string& error) override {
        nlohmann::json progress = {{"tool", tool}, {"status", ok ? "completed" : "failed"}, {"ok", ok}, {"elapsedMs", elapsed_ms}};
        if (!ok) progress["error"] = error;
        m_events.send("tool.progress", progress);
        m_events.send("tool_complete", {{"tool", tool}, {"success", ok}});
    }
    void finding(const AgentFinding& finding, const std::string& tool) override {
        m_events.send("finding.created", {{"title", finding.title}, {"severity", finding.severity}, {"status", "new"}, {"tool", tool}});
    }
    // The observer also carries control back: this is how the analyst learns that there is no one
    // left to work for.
    bool stopped() const override { return m_events.gone(); }

private:
    EventStream& m_events;
    const AgentPace& m_pace;
};

// Returns false at the first piece that cannot be sent, which the caller takes as the end of the
// turn. The pause comes between pieces, so the first one goes out at once and an answer of n
// pieces waits n - 1 times.
bool stream_answer(EventStream& events, const std::string& markdown, const AgentPace& pace) {
    bool first = true;
    for (const std::string& piece : answer_pieces(markdown)) {
        if (!first) std::this_thread::sleep_for(pace.piece);
        first = false;
        if (!events.send("token", {{"content", piece}})) return false;
    }
    return true;
}

nlohmann::json sources_of(const AnalystAnswer& answer) {
    nlohmann::json sources = nlohmann::json::array();
    for (const std::string& name : answer.source_names) sources.push_back({{"name", name}});
    return sources;
}

// The structured result as history keeps it: a question for the person travels inside it, so that a
// reopened conversation shows the question again.
nlohmann::json stored_result(const AnalystAnswer& answer) {
    if (answer.interaction.is_null()) return answer.rich_response;
    // An array or a string could not take the "interaction" key, so anything but an object gives
    // way to an empty one.
    nlohmann::json result = answer.rich_response.is_object() ? answer.rich_response : nlohmann::json::object();
    result["interaction"] = answer.interaction;
    return result;
}

// Stores first and sends "complete" last, so that the conversation id the client receives already
// exists with its exchange. One reading of the clock serves the exchange, the usage and the
// elapsed time.
void finish(const ChatTurn& turn, const AnalystAnswer& answer, TurnRecords records, std::int64_t started_ms, EventStream& events) {
    std::int64_t prompt_tokens = estimated_tokens(turn.question);
    std::int64_t completion_tokens = estimated_tokens(answer.markdown);
    std::int64_t now = now_ms();
    nlohmann::json usage = {{"promptTokens", prompt_tokens},
                            {"completionTokens", completion_tokens},
                            {"totalTokens", prompt_tokens + completion_tokens},
                            {"elapsedMs", now - started_ms}};
    // A new conversation is created here and not at the start of the turn, so a turn abandoned
    // earlier leaves no empty conversation behind.
    ConversationRecord conversation = turn.conversation ? *turn.conversation
                                                        : records.conversations.create(turn.user_id, turn.organisation_id,
                                                                                       short_title(turn.question, max_title_characters), turn.source);
    records.conversations.append_exchange(conversation.id, {turn.question, answer.markdown, sources_of(answer), usage, stored_result(answer), now});
    // An answer without a query leaves the last kept one in place, so a later follow-up can still
    // build on it.
    if (!answer.query.is_null()) records.last_queries.keep(conversation.id, answer.query);
    records.usage.add_tokens(UsageStore::account_of(turn.organisation_id, turn.user_id), prompt_tokens + completion_tokens, now);
    events.send("complete", {{"conversationId", conversation.id},
                             {"sources", sources_of(answer)},
                             {"usage", usage},
                             {"elapsedMs", now - started_ms},
                             {"richResponse", answer.rich_response},
                             {"interaction", answer.interaction}});
}

}  // namespace

void stream_chat_turn(const ChatTurn& turn, const AnalystWorkspace& workspace, TurnRecords records, const AgentPace& pace,
                      BodyWriter& writer) {
    std::int64_t started_ms = now_ms();
    // Declared outside the try block so that the handler can still send the "error" event on the
    // same stream.
    EventStream events(writer);
    try {
        if (!events.send("thinking", nlohmann::json::object())) return;
        if (turn.agent_mode && !events.send("plan.created", {{"tools", analyst_tools()}, {"maxIterations", turn.max_iterations}})) return;
        StreamObserver observer(events, pace);
        AnalystRequest request{turn.question, started_ms, turn.agent_mode, turn.max_iterations, turn.context,
                               turn.conversation ? records.last_queries.last(turn.conversation->id) : nlohmann::json()};
        std::optional<AnalystAnswer> answer = run_analyst(request, workspace, observer);
        // No answer, or a client lost while streaming, ends the turn without "complete" or
        // "error".
        if (!answer || !stream_answer(events, answer->markdown, pace)) return;
        if (!answer->interaction.is_null() && !events.send("interaction.required", answer->interaction)) return;
        finish(turn, *answer, records, started_ms, events);
    } catch (const std::exception& failure) {
        // The exception's text goes to the log; the client gets a fixed sentence and code instead.
        write_log_line(std::string("agent turn failed: ") + failure.what());
        events.send("error", {{"error", "The agent could not finish this answer. Please try again."}, {"code", "AGENT_FAILED"}});
    }
}

}  // namespace halvex
