#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/service_client.h"

namespace halvex::test {

// What the chat shows of one answer.
struct AgentReply {
    int status = 0;
    std::string text;                  // the answer put together from its "token" events
    nlohmann::json interaction;        // the question back to the user, or null
    nlohmann::json rich_response;      // the structured result, or null
    std::vector<std::string> sources;  // names of the sources it cites
};

// One conversation of the chat workspace with the agent over the service's REST API: the first
// question starts it, each later one continues it with the conversation id of the previous answer.
class AnalystConversation {
public:
    AnalystConversation(const ServiceClient& client, std::string jwt) : m_client(client), m_jwt(std::move(jwt)) {}

    // Asks as the chat does in agent mode; `context` is the text sent beside the message (profiles of
    // attached or just imported files) and `temporary` marks attached data as for this answer only.
    AgentReply ask(const std::string& message, const std::string& context = "", bool temporary = false);

private:
    const ServiceClient& m_client;
    std::string m_jwt;
    std::string m_id;
};

}  // namespace halvex::test
