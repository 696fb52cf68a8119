/*
 * Registers the two endpoints behind the verification checkbox: one serves the script, the other
 * issues the token that script asks for. The token store and the rate window are captured by
 * reference, so both must outlive the router's handlers.
 */
#include "verification/verification_routes.h"

#include "api/api_reply.h"
#include "core/json_body.h"
#include "verification/verification_script.h"

namespace halvex {

void register_verification_routes(Router& router, const VerificationTokens& tokens, RateWindow& tokens_by_address) {
    router.add("GET", "/verification/api.js", [](HttpRequest&, HttpResponse& response) {
        response.status = 200;
        response.body = verification_script;
        response.content_type = "text/javascript; charset=utf-8";
        // "no-cache" lets browsers keep a copy but makes them revalidate it before use, so a
        // changed script reaches pages promptly.
        response.add_header("Cache-Control", "no-cache");
    });

    router.add("POST", "/verification/token", [&tokens, &tokens_by_address](HttpRequest& request, HttpResponse& response) {
        auto body = parse_json_object(request.body);
        if (!body) return reply_api_error(response, body.error());
        // A result here is the time left to wait. Malformed bodies were answered above and use up
        // no attempt, while a wrong site key does, because issue runs later.
        if (auto wait = tokens_by_address.try_record(request.remote_address)) {
            response.add_header("Retry-After", std::to_string(wait->count()));
            return reply_api_error(response, 429, "Too many verification attempts from your network. Please try again " +
                                                      retry_phrase(*wait) + ".");
        }
        auto token = tokens.issue(text_member(*body, "siteKey"));
        if (!token) return reply_api_error(response, token.error());
        // The lifetime of two minutes becomes 120; the script multiplies it by 1000 for its expiry
        // timer.
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(VerificationTokens::lifetime).count();
        response.set_json(200, {{"token", *token}, {"expiresIn", seconds}});
    });
}

}  // namespace halvex
