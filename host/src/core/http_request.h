#pragma once
// The request a page asks the HTTP service to make ("clientConfig" of "plugin:http|fetch").

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvex {

struct HttpRequestSpec {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<long> max_redirections;
    std::optional<long> connect_timeout_ms;
};

struct HttpRequestParse {
    std::optional<HttpRequestSpec> request_spec;
    std::string error;
};

// Reads clientConfig: method, url, headers ([name, value] pairs), data (bytes, a list of byte
// values, or null), maxRedirections, connectTimeout (ms). Requests with a proxy or with "danger"
// options are refused, as are header names or values that could split the request.
HttpRequestParse parse_http_request(const nlohmann::json& args);

}  // namespace halvex
