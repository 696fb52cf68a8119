#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "integrations/integration_settings.h"

namespace halvex {

struct OutboundRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent with POST only
};

struct OutboundReply {
    long status = 0;
    std::string body;
};

// Calls outside HTTP endpoints for integrations with libcurl: TLS verified, no redirects, no proxy
// from the environment, every connection's address checked against the deployment's host rules,
// bounded time and response size. One OutboundHttp serves one request of the service: all its calls
// together end by the request's deadline (`request_timeout` after it was made), each call within
// `timeout` too. Error messages name the host and what went wrong, never the URL's query, headers or
// body, so credentials cannot leak into them.
class OutboundHttp {
public:
    explicit OutboundHttp(const IntegrationSettings& settings)
        : m_settings(settings), m_deadline(std::chrono::steady_clock::now() + settings.request_timeout) {}

    Result<OutboundReply> send(const OutboundRequest& request) const;

private:
    const IntegrationSettings& m_settings;
    std::chrono::steady_clock::time_point m_deadline;
};

// "scheme://host[:port]/path" of a URL, without user, query and fragment; the URL itself when it
// cannot be parsed is not echoed ("the configured URL").
std::string url_without_secrets(const std::string& url);

}  // namespace halvex
