#pragma once

#include <set>
#include <string>

#include "http/http_message.h"

namespace halvex {

// Cross-origin access with credentials for a fixed list of page origins. The allowed origin is echoed
// (never "*"), and the session header the client keeps is exposed to the page.
class CorsPolicy {
public:
    explicit CorsPolicy(std::set<std::string> allowed_origins);

    bool is_allowed(const std::string& origin) const { return m_allowed.count(origin) > 0; }
    // Adds the CORS headers when the request's Origin is allowed.
    void decorate(const HttpRequest& request, HttpResponse& response) const;
    // The answer to a preflight request (OPTIONS with Access-Control-Request-Method).
    void answer_preflight(const HttpRequest& request, HttpResponse& response) const;

private:
    std::set<std::string> m_allowed;
};

}  // namespace halvex
