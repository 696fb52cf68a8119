/*
 * Posts one question to the chat endpoint and folds the event stream of the reply into an
 * AgentReply. The conversation id of the "complete" event is kept in m_id and sent with the next
 * question, so the order of calls on one object matters.
 */
#include "support/analyst_conversation.h"

#include "support/chat_events.h"

namespace halvex::test {

AgentReply AnalystConversation::ask(const std::string& message, const std::string& context, bool temporary) {
    // Until an answer has supplied an id, m_id is empty and goes out as JSON null rather than as
    // an empty string.
    nlohmann::json body = {{"message", message}, {"context", context}, {"temporary", temporary},
                           {"conversationId", m_id.empty() ? nlohmann::json() : nlohmann::json(m_id)},
                           {"workspaceId", "all"}, {"source", "halvex-agent"}, {"mode", "agent"}};
    Reply reply = m_client.api("POST", "/ai/chat", m_jwt, body);
    AgentReply answer;
    answer.status = reply.status;
    if (reply.status != 200) {
        answer.text = reply.text;
        return answer;
    }
    auto events = events_of(reply.text);
    answer.text = answer_text(events);
    auto completed = of_type(events, "complete");
    // Without a "complete" event only the status and text are filled in, and m_id keeps its
    // earlier value.
    if (completed.empty()) return answer;
    const nlohmann::json& complete = completed.front();
    if (complete.contains("conversationId") && complete["conversationId"].is_string()) m_id = complete["conversationId"];
    answer.interaction = complete.value("interaction", nlohmann::json());
    auto asked = of_type(events, "interaction.required");
    // The question in the "complete" event wins; the first "interaction.required" event is used
    // only when that one is null.
    if (answer.interaction.is_null() && !asked.empty()) answer.interaction = asked.front();
    answer.rich_response = complete.value("richResponse", nlohmann::json());
    for (const auto& source : complete.value("sources", nlohmann::json::array()))
        answer.sources.push_back(source.is_object() ? source.value("name", "") : source.is_string() ? source.get<std::string>() : "");
    return answer;
}

}  // namespace halvex::test
