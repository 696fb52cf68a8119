/*
 * Decides whether a registration request passes the human check, either by redeeming its token or
 * by its origin.
 */
#include "verification/human_check.h"

namespace halvex {

namespace {

bool from_desktop_host(const HttpRequest& request) {
    std::string origin = request.header("origin");
    return origin.empty() || origin == desktop_origin;
}

}  // namespace

Status check_human_verification(VerificationTokens& tokens, const HttpRequest& request, const std::string& token) {
    // Redeeming spends the token, so call this once per registration. A failed redemption is
    // final; the origin is not consulted afterwards.
    if (!token.empty() && token != desktop_verification_token) return tokens.redeem(token);
    if (from_desktop_host(request)) return success();
    return bad_request("Please complete the human verification first.");
}

}  // namespace halvex
