#pragma once
// How a request changes when the HTTP service follows a redirect, hop by hop.

#include "http_request.h"

#include <string>

namespace halvex {

// True for a response that the service follows when it carries a Location: a 3xx other than 304.
bool is_followed_redirect_status(long status);

// The request of the next hop, as browsers make it: 303 turns anything but HEAD into a body-less
// GET, and so do 301 and 302 for POST; 307 and 308 keep method and body. A hop to another origin
// drops the credentials the caller set for the first one (Authorization, Cookie).
HttpRequestSpec redirected_request(const HttpRequestSpec& request, long status, const std::string& target_url,
                                   bool same_origin);

}  // namespace halvex
