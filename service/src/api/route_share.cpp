/*
 * Limits how many requests of one kind run at once by wrapping their handlers. The wrapper asks
 * the gate for a pass under the caller's user id, refuses the request if there is none, and
 * otherwise keeps the pass until the handler is done or, for a streamed reply, until the stream's
 * closure is destroyed.
 */
#include "api/route_share.h"

#include <memory>

#include "api/api_reply.h"

namespace halvex {

namespace {

void refuse(const RouteShare& share, HttpResponse& response) {
    std::string seconds = std::to_string(share.retry_after.count());
    reply_api_error(response, 429, "Too many " + share.what + " are running at once. Try again in " + seconds + " seconds.");
    response.add_header("Retry-After", seconds);
}

// A streamed body is produced after the handler has returned: it takes the place along.
void hold_while_streaming(ConcurrencyGate::Pass pass, HttpResponse& response) {
    // For a plain reply the pass ends with this function's parameter, which gives the place back.
    if (!response.stream) return;
    // Copies of the closure share one pass, so the place is freed when the last copy is gone.
    response.stream = [pass = std::make_shared<ConcurrencyGate::Pass>(std::move(pass)), produce = std::move(response.stream)](
                          BodyWriter& writer) { produce(writer); };
}

}  // namespace

// share is kept by reference and must outlive the returned handler. If the handler throws,
// unwinding destroys the pass.
ApiHandler within_share(RouteShare& share, ApiHandler handler) {
    return [&share, handler = std::move(handler)](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
        auto pass = share.gate.enter(caller.user_id);
        if (!pass) return refuse(share, response);
        handler(caller, request, response);
        hold_while_streaming(std::move(*pass), response);
    };
}

ApiBodyHandler within_share(RouteShare& share, ApiBodyHandler handler) {
    return [&share, handler = std::move(handler)](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
        auto pass = share.gate.enter(caller.user_id);
        if (!pass) return refuse(share, response);
        handler(caller, body, response);
        hold_while_streaming(std::move(*pass), response);
    };
}

}  // namespace halvex
