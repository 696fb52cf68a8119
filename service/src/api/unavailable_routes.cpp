#include <array>
#include <utility>

#include "api/api_reply.h"
#include "api/api_routes.h"

namespace halvex {

namespace {

// REST paths the client knows that this service does not offer yet. An area that gains a real
// implementation registers its own routes and leaves this list.
constexpr std::array<std::pair<const char*, const char*>, 7> unavailable = {{
    {"POST", "/api/conversation/evaluate"},
    {"GET", "/api/conversation/state/:id"},
    {"PUT", "/api/conversation/state/:id"},
    {"POST", "/api/agent/knowledge"},
    {"POST", "/api/integrations/sync-knowledge"},
    {"GET", "/api/reports"},
    {"DELETE", "/api/reports/:id"},
}};

}  // namespace

void register_unavailable_routes(Router& router) {
    for (const auto& [method, pattern] : unavailable)
        router.add(method, pattern, [](HttpRequest&, HttpResponse& response) {
            reply_api_error(response, 501, "Not available in the local service yet");
        });
}

}  // namespace halvex
