#pragma once

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/loopback_endpoint.h"

namespace halvex::test {

// A language model server on 127.0.0.1 speaking the chat-completions protocol
// (POST /v1/chat/completions): it answers every request the way the test set last, and keeps each
// request it received with its Authorization header.
class ModelStandIn {
public:
    ModelStandIn();
    ModelStandIn(const ModelStandIn&) = delete;
    ModelStandIn& operator=(const ModelStandIn&) = delete;

    // The base URL the service is configured with: "http://127.0.0.1:<port>/v1".
    std::string base_url() const { return m_endpoint.url("/v1"); }
    int port() const { return m_endpoint.port(); }

    // A completion whose message text is `content` (a plan's JSON, or anything else a model may say).
    void reply_with(const std::string& content);
    void reply_with_plan(const nlohmann::json& plan) { reply_with(plan.dump()); }
    // This HTTP status and body as they are.
    void reply_raw(int status, std::string body);
    // Answers nothing: each request waits until the stand-in goes away.
    void stall();

    std::size_t request_count() const;
    // Waits until `count` requests have arrived; false when they have not within a minute.
    bool wait_for_requests(std::size_t count) const;
    std::vector<nlohmann::json> requests() const;   // the bodies, parsed
    std::vector<std::string> authorizations() const;  // each request's Authorization header ("" without)

private:
    struct Reply {
        int status = 200;
        std::string body;
        bool stall = false;
    };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    Reply m_reply;
    std::vector<nlohmann::json> m_requests;
    std::vector<std::string> m_authorizations;
    LoopbackEndpoint m_endpoint;  // last: stops serving before the members its handler uses go
};

}  // namespace halvex::test
