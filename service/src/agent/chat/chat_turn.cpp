/*
 * Runs one chat turn: it stores the exchange, lets the analyst work, streams the answer as events
 * and records the outcome. stream_chat_turn creates an ExchangeRecorder, and answer_turn then
 * passes the analyst's answer through bounding, streaming and storing, in that order. The
 * EventStream is shared by the progress events and the answer text, so one failed write ends both.
 * A turn that leaves answer_turn without a finished exchange is closed by stream_chat_turn as
 * "interrupted".
 */
#include "agent/chat/chat_turn.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "agent/execution/answer_bounds.h"
#include "agent/answers/answer_text.h"
#include "agent/chat/conversation_focus.h"
#include "agent/chat/event_stream.h"
#include "core/clock.h"
#include "http/request_log.h"

namespace halvex {

namespace {

constexpr std::size_t max_title_characters = 80;

// Turns the analyst's steps into progress events.
class StreamObserver final : public AnalystObserver {
public:
    StreamObserver(EventStream& events, const AgentPace& pace) : m_events(events), m_pace(pace) {}

    // The pause follows the events and holds up the analyst's own thread, so the step shows as
    // started for at least that long before run_analyst goes on.
    void tool_started(const std::string& tool) override {
        m_events.send("tool_start", {{"tool", tool}});
        m_events.send("tool.progress", {{"tool", tool}, {"status", "started"}});
        std::this_thread::sleep_for(m_pace.step);
    }
    void tool_finished(const std::string& tool, bool ok, std::int64_t elapsed_ms, const std::string& error) override {
        nlohmann::json progress = {{"tool", tool}, {"status", ok ? "completed" : "failed"}, {"ok", ok}, {"elapsedMs", elapsed_ms}};
        // The "error" key is present only on failure; a completed step carries none.
        if (!ok) progress["error"] = error;
        m_events.send("tool.progress", progress);
        m_events.send("tool_complete", {{"tool", tool}, {"success", ok}});
    }
    void finding(const AgentFinding& finding, const std::string& tool) override {
        // Findings go out while the analyst is still working, before bound_answer has run, so the
        // title is cut here to the default length.
        std::string title = shortened(finding.title, AnswerBounds{}.result_characters);
        m_events.send("finding.created", {{"title", title}, {"severity", finding.severity}, {"status", "new"}, {"tool", tool}});
    }
    // A departure shows only through a failed write, so this turns true after the next event that
    // could not be sent, not at the moment the client leaves.
    bool stopped() const override { return m_events.gone(); }

private:
    EventStream& m_events;
    const AgentPace& m_pace;
};

// The exchange being written: what has gone out so far and where it is stored.
class ExchangeRecorder {
public:
    ExchangeRecorder(const ChatTurn& turn, TurnRecords records, std::int64_t started_ms)
        : m_turn(turn), m_records(records), m_started_ms(started_ms) {
        // A continued conversation is copied from the turn; otherwise a new one is created, titled
        // from the question.
        m_conversation = turn.conversation ? *turn.conversation
                                           : records.conversations.create(turn.user_id, turn.organisation_id,
                                                                          short_title(turn.question, max_title_characters), turn.source);
        // Regenerating counts only for a continued conversation, as a new one has no earlier
        // answer to replace.
        m_exchange = records.conversations.begin_exchange(m_conversation.id, turn.question, turn.regenerate && turn.conversation);
    }

    const std::string& conversation_id() const { return m_conversation.id; }

    // Collects every piece in memory but writes to the store at most once per `save_every`. With
    // the default pace of 12 ms a piece and 250 ms a save, that is about one write in 21 pieces.
    // Text added since the last save reaches the store through finish.
    void streamed(const std::string& piece, const AgentPace& pace) {
        m_answer += piece;
        auto now = std::chrono::steady_clock::now();
        if (now - m_last_save < pace.save_every) return;
        m_last_save = now;
        m_records.conversations.save_partial_answer(m_exchange, m_answer);
    }

    // Stores the outcome and counts the question and the streamed answer as used; answers the usage.
    nlohmann::json finish(const char* status, const nlohmann::json& sources, const nlohmann::json& rich_response) {
        // m_answer holds only pieces that were sent, so an interrupted exchange is charged for the
        // question and the text that went out, not for the whole answer.
        std::int64_t prompt_tokens = estimated_tokens(m_turn.question);
        std::int64_t completion_tokens = estimated_tokens(m_answer);
        std::int64_t now = now_ms();
        nlohmann::json usage = {{"promptTokens", prompt_tokens},
                                {"completionTokens", completion_tokens},
                                {"totalTokens", prompt_tokens + completion_tokens},
                                {"elapsedMs", now - m_started_ms}};
        ConversationExchange outcome{m_turn.question, m_answer, sources, usage, rich_response, now, status};
        // Counted before the outcome is stored: whoever sees the finished exchange also sees its tokens.
        m_records.usage.add_tokens(UsageStore::account_of(m_turn.organisation_id, m_turn.user_id), prompt_tokens + completion_tokens, now);
        m_records.conversations.finish_exchange(m_exchange, outcome);
        m_finished = true;
        return usage;
    }

    bool finished() const { return m_finished; }

private:
    // Kept by reference: the turn must outlive the recorder, and finish reads its question and
    // account from it.
    const ChatTurn& m_turn;
    TurnRecords m_records;
    std::int64_t m_started_ms;
    ConversationRecord m_conversation;
    std::int64_t m_exchange = 0;
    std::string m_answer;
    std::chrono::steady_clock::time_point m_last_save = std::chrono::steady_clock::now();
    bool m_finished = false;
};

// Sends the markdown piece by piece and returns false at the first failed send. The pause falls
// between pieces, not before the first: 250 pieces at 12 ms make 249 pauses, about 3 seconds.
bool stream_answer(EventStream& events, const std::string& markdown, const AgentPace& pace, ExchangeRecorder& recorder) {
    bool first = true;
    for (const std::string& piece : answer_pieces(markdown, pace.max_pieces)) {
        if (!first) std::this_thread::sleep_for(pace.piece);
        first = false;
        if (!events.send("token", {{"content", piece}})) return false;
        // Recorded only after the send succeeded, so the stored text never runs ahead of what was
        // written to the client.
        recorder.streamed(piece, pace);
    }
    return true;
}

// The answer's bounds, its text also within what the question's token share leaves after the question.
AnswerBounds answer_bounds_for(const ChatTurn& turn) {
    AnswerBounds bounds;
    if (turn.max_tokens <= 0) return bounds;
    // With a share of 100 tokens and a question of 60, 40 remain; the minimum lifts that to 64,
    // which allows 256 bytes. The share can only tighten the default byte bound, never widen it.
    std::int64_t answer_tokens = std::max(turn.max_tokens - estimated_tokens(turn.question), min_answer_tokens);
    // Four code points make a token, and a code point takes at least a byte.
    bounds.answer_bytes = std::min(bounds.answer_bytes, static_cast<std::size_t>(answer_tokens) * 4);
    return bounds;
}

// Changes the answer in place and must run before streaming, so that the events, the stored
// exchange and the token count all see the same text.
void bound_answer(AnalystAnswer& answer, const AnswerBounds& bounds) {
    answer.markdown = bounded_markdown(answer.markdown, bounds);
    answer.rich_response = bounded_result(answer.rich_response, bounds);
    answer.interaction = bounded_result(answer.interaction, bounds);
    for (std::string& name : answer.source_names) name = shortened(name, bounds.result_characters);
}

// The structured result as history keeps it: a question for the person travels inside it, so that a
// reopened conversation shows the question again.
nlohmann::json stored_result(const AnalystAnswer& answer) {
    if (answer.interaction.is_null()) return answer.rich_response;
    // A result that is not an object, such as null, is replaced by an empty one that can hold the
    // key. Working on a copy leaves rich_response as it was for the "complete" event.
    nlohmann::json result = answer.rich_response.is_object() ? answer.rich_response : nlohmann::json::object();
    result["interaction"] = answer.interaction;
    return result;
}

// Wraps each name in an object: names a and b become [{"name":"a"},{"name":"b"}], and no names
// give an empty array rather than null.
nlohmann::json sources_of(const AnalystAnswer& answer) {
    nlohmann::json sources = nlohmann::json::array();
    for (const std::string& name : answer.source_names) sources.push_back({{"name", name}});
    return sources;
}

// Learning a word is a side matter of the turn: a failure is logged, never the answer's failure.
void learn_quietly(const std::function<void(const ChosenOption&)>& learn, const ChosenOption& chosen) {
    try {
        learn(chosen);
    } catch (const std::exception& failure) {
        write_log_line(std::string("could not learn from a choice: ") + failure.what());
    }
}

// Runs the analyst and streams its answer; false when the client went away first.
bool answer_turn(const ChatTurn& turn, const AnalystWorkspace& workspace, TurnRecords records, const AgentPace& pace,
                 std::int64_t started_ms, EventStream& events, ExchangeRecorder& recorder) {
    if (!events.send("thinking", nlohmann::json::object())) return false;
    if (!events.send("conversation.started", {{"conversationId", recorder.conversation_id()}})) return false;
    if (turn.agent_mode && !events.send("plan.created", {{"tools", analyst_tools()}, {"maxIterations", turn.max_iterations}})) return false;
    StreamObserver observer(events, pace);
    // A new conversation has nothing kept, so the store is not asked and the focus starts from
    // null.
    nlohmann::json kept = turn.conversation ? records.last_queries.last(turn.conversation->id) : nlohmann::json();
    ConversationFocus focus = focus_of(kept, turn.context);
    // Has to use what the previous answer kept, read above, because the keep call further down
    // replaces those offered options.
    if (auto chosen = chosen_option(kept, turn.question); chosen && records.learn_choice) learn_quietly(records.learn_choice, *chosen);
    AnalystRequest request{turn.question, started_ms, turn.agent_mode, turn.max_iterations, turn.context, focus.last_query, focus.dataset, turn.files};
    std::optional<AnalystAnswer> answer = run_analyst(request, workspace, observer);
    if (answer) bound_answer(*answer, answer_bounds_for(turn));
    // Returning here leaves the recorder unfinished, which is what makes stream_chat_turn store
    // the partial text as "interrupted".
    if (!answer || !stream_answer(events, answer->markdown, pace, recorder)) return false;
    if (!answer->interaction.is_null() && !events.send("interaction.required", answer->interaction)) return false;
    nlohmann::json sources = sources_of(*answer);
    // Stored before "complete" is sent, so a client that receives the event can already load the
    // finished exchange. For the same reason the result of that last send does not matter.
    nlohmann::json usage = recorder.finish("complete", sources, stored_result(*answer));
    records.last_queries.keep(recorder.conversation_id(), with_offered_choice(focus_after(*answer, focus), turn.question, *answer));
    events.send("complete", {{"conversationId", recorder.conversation_id()},
                             {"sources", sources},
                             {"usage", usage},
                             {"elapsedMs", usage["elapsedMs"]},
                             {"richResponse", answer->rich_response},
                             {"interaction", answer->interaction}});
    return true;
}

}  // namespace

void stream_chat_turn(const ChatTurn& turn, const AnalystWorkspace& workspace, TurnRecords records, const AgentPace& pace,
                      BodyWriter& writer) {
    std::int64_t started_ms = now_ms();
    EventStream events(writer);
    // Declared outside the try block so that the recorder and its collected text survive an
    // exception and can still be stored below.
    std::optional<ExchangeRecorder> recorder;
    try {
        recorder.emplace(turn, records, started_ms);
        answer_turn(turn, workspace, records, pace, started_ms, events, *recorder);
    } catch (const std::exception& failure) {
        write_log_line(std::string("agent turn failed: ") + failure.what());
        events.send("error", {{"error", "The agent could not finish this answer. Please try again."}, {"code", "AGENT_FAILED"}});
    }
    // Without a recorder there is no exchange to close, and a finished one must not be overwritten
    // as "interrupted".
    if (!recorder || recorder->finished()) return;
    try {
        // Reached both when the client has gone and after an "error" event. The text sent so far
        // is kept, with no sources and a null result.
        recorder->finish("interrupted", nlohmann::json::array(), nullptr);
    } catch (const std::exception& failure) {
        write_log_line(std::string("could not keep an unfinished answer: ") + failure.what());
    }
}

}  // namespace halvex
