#pragma once

namespace halvex {

// The human-verification checkbox served at /verification/api.js. It offers the explicit-render
// interface the Web UI drives (window.grecaptcha with render, ready, reset and getResponse): a
// labelled native checkbox that fetches a token from POST /verification/token next to the script and
// reports it through the success callback, and the expiry through the expired callback.
extern const char* const verification_script;

}  // namespace halvex
