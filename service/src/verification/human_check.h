#pragma once

#include <string>

#include "core/result.h"
#include "http/http_message.h"
#include "verification/verification_tokens.h"

namespace halvex {

// The token the desktop host's pages report: they run outside any web origin a bot could host, so
// the host shows no checkbox.
inline constexpr const char* desktop_verification_token = "desktop";
// The desktop host's private page origin.
inline constexpr const char* desktop_origin = "halvexhost://localhost";

// Checks the human verification of a registration request. A token of the service's checkbox is
// redeemed. "desktop", or no token at all (the desktop's registration conversation starts without
// one), is accepted only from the desktop host: requests of its HTTP service carry no Origin, its
// page's own requests carry the private origin. Every browser sends its page's origin with a POST,
// so a web page cannot pass for the desktop.
Status check_human_verification(VerificationTokens& tokens, const HttpRequest& request, const std::string& token);

}  // namespace halvex
