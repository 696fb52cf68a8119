#pragma once

#include <string>

namespace halvex {

struct WebReply {
    long status = 0;    // HTTP status; 0 when no answer came
    std::string body;   // at most 1 MiB of it
    std::string error;  // why no answer came; never contains the URL
};

// One HTTP(S) request with a JSON body (GET when `json_body` is empty), no redirects, a 15-second
// limit and certificate checks. Only http and https URLs are followed.
WebReply web_request(const std::string& url, const std::string& json_body);

// Whether the URL names a loopback host (127.0.0.0/8, ::1 or localhost); false when it does not parse.
bool is_loopback_url(const std::string& url);

}  // namespace halvex
