/*
 * Lookups that turn a missing entry into an empty string, and setters that fill in a response's
 * status, body and content type together.
 */
#include "http/http_message.h"

namespace halvex {

std::string HttpRequest::header(const std::string& lower_case_name) const {
    auto found = headers.find(lower_case_name);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::query_value(const std::string& name) const {
    auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

void HttpResponse::set_json(int new_status, const nlohmann::json& value) {
    status = new_status;
    // Invalid UTF-8 is replaced; the default error handler would throw.
    body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    content_type = "application/json";
}

void HttpResponse::set_stream(int new_status, std::string new_content_type, BodyStreamer streamer) {
    status = new_status;
    // The stream takes the body's place, so earlier text is dropped.
    body.clear();
    content_type = std::move(new_content_type);
    stream = std::move(streamer);
}

}  // namespace halvex
