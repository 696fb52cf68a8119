/*
 * Serves one chat-completions route on a loopback server and answers it from a stored reply that a
 * test can replace at any moment. The handler runs on the server's threads while the test calls
 * the setters and getters from its own, so the reply and both record lists share one mutex.
 */
#include "support/model_stand_in.h"

#include <chrono>

namespace halvex::test {

ModelStandIn::ModelStandIn() {
    reply_with("{}");
    m_endpoint.server.Post("/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            // With exceptions turned off, a malformed body is stored as a discarded value, so it
            // still counts as a request.
            m_requests.push_back(nlohmann::json::parse(request.body, nullptr, false));
            m_authorizations.push_back(request.get_header_value("Authorization"));
            reply = m_reply;
        }
        m_arrived.notify_all();
        // Holding happens after the lock is released; otherwise one stalled request would block
        // each later request and getter.
        if (reply.stall) return m_endpoint.hold();
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    });
    m_endpoint.start();
}

void ModelStandIn::reply_with(const std::string& content) {
    nlohmann::json completion = {{"id", "chatcmpl-stand-in"},
                                 {"object", "chat.completion"},
                                 {"model", "stand-in"},
                                 {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}, {"finish_reason", "stop"}}}}};
    reply_raw(200, completion.dump());
}

void ModelStandIn::reply_raw(int status, std::string body) {
    std::lock_guard lock(m_mutex);
    m_reply = {status, std::move(body), false};
}

void ModelStandIn::stall() {
    std::lock_guard lock(m_mutex);
    // Status and body stay as they were; the next reply_raw() clears the flag for later requests.
    m_reply.stall = true;
}

std::size_t ModelStandIn::request_count() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool ModelStandIn::wait_for_requests(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::minutes(1), [&] { return m_requests.size() >= count; });
}

std::vector<nlohmann::json> ModelStandIn::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> ModelStandIn::authorizations() const {
    std::lock_guard lock(m_mutex);
    return m_authorizations;
}

}  // namespace halvex::test
