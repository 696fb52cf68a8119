#pragma once

#include <string>

namespace halvex {

struct WebReply {
    long status = 0;    // HTTP status; 0 when no answer came
    std::string body;   // at most 1 MiB of it
    std::string error;  // why no answer came; never contains the URL
};

// One HTTP(S) request with a JSON body (GET when `json_body` is empty), no redirects, a 15-second
// limit and certificate checks. Only http and https URLs are followed, and plain http only to a
// loopback address (checked on the address each connection resolved to).
WebReply web_request(const std::string& url, const std::string& json_body);

// Whether the URL names a loopback host ("localhost", or an address literal in 127.0.0.0/8 or ::1);
// false when it does not parse.
bool is_loopback_url(const std::string& url);

}  // namespace halvex
