#include <utility>

#include "api/api_reply.h"
#include "api/api_routes.h"

namespace halvex {

namespace {

// REST paths the client knows that this service does not offer yet. An area that gains a real
// implementation registers its own routes and leaves this list.
constexpr std::pair<const char*, const char*> unavailable[] = {
    {"POST", "/api/integrations/sync-knowledge"},
};

}  // namespace

void register_unavailable_routes(Router& router) {
    for (const auto& [method, pattern] : unavailable)
        router.add(method, pattern, [](HttpRequest&, HttpResponse& response) {
            reply_api_error(response, 501, "Not available in the local service yet");
        });
}

}  // namespace halvex
