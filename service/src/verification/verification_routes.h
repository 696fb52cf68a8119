#pragma once

#include "core/rate_window.h"
#include "http/router.h"
#include "verification/verification_tokens.h"

namespace halvex {

// The service's own human verification: GET /verification/api.js (the checkbox script) and POST
// /verification/token ({siteKey} → {token, expiresIn}), at most as many tokens per client address as
// `tokens_by_address` admits (429 beyond).
void register_verification_routes(Router& router, const VerificationTokens& tokens, RateWindow& tokens_by_address);

}  // namespace halvex
