#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

// A request as the service's handlers see it, free of the HTTP library's types.
struct HttpRequest {
    std::string method;
    std::string path;                                // decoded, without the query string
    std::vector<std::string> path_params;            // the ":name" segments of the matched route, in order
    std::multimap<std::string, std::string> query;   // decoded query parameters
    std::map<std::string, std::string> headers;      // names in lower case
    std::string body;
    std::string remote_address;

    std::string header(const std::string& lower_case_name) const;
    bool has_query(const std::string& name) const { return query.count(name) > 0; }
    std::string query_value(const std::string& name) const;
};

// Sends the pieces of a streamed body as they are produced.
class BodyWriter {
public:
    virtual ~BodyWriter() = default;
    // Sends one piece at once; false when the client has gone, so the producer can stop its work.
    virtual bool write(std::string_view piece) = 0;
};

// Produces a streamed body. It runs after the handler has returned, on the connection's thread, so it
// must own (or outlive-safely reference) everything it uses.
using BodyStreamer = std::function<void(BodyWriter&)>;

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    BodyStreamer stream;  // when set, the body is this stream (sent chunked) instead of `body`

    void set_json(int new_status, const nlohmann::json& value);
    void set_stream(int new_status, std::string new_content_type, BodyStreamer streamer);
    void add_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

}  // namespace halvex
