#pragma once

#include "http/router.h"
#include "verification/verification_tokens.h"

namespace halvex {

// The service's own human verification: GET /verification/api.js (the checkbox script) and POST
// /verification/token ({siteKey} → {token, expiresIn}).
void register_verification_routes(Router& router, const VerificationTokens& tokens);

}  // namespace halvex
