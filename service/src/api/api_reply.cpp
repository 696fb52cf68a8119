/*
 * Writes API errors in one JSON shape, deriving the machine code from the HTTP status so that
 * callers supply only a status and a message.
 */
#include "api/api_reply.h"

namespace halvex {

namespace {

const char* code_for(int status) {
    switch (status) {
        case 400: return "BAD_REQUEST";
        case 401: return "UNAUTHORIZED";
        case 403: return "FORBIDDEN";
        case 404: return "NOT_FOUND";
        case 405: return "METHOD_NOT_ALLOWED";
        case 413: return "PAYLOAD_TOO_LARGE";
        case 429: return "RATE_LIMITED";
        // A system the service called on the caller's behalf failed, not the service itself.
        case 502: return "UPSTREAM_ERROR";
        // Statuses without their own case still get a code: 503 becomes INTERNAL_ERROR and 409
        // becomes REQUEST_FAILED.
        default: return status >= 500 ? "INTERNAL_ERROR" : "REQUEST_FAILED";
    }
}

}  // namespace

void reply_api_error(HttpResponse& response, int status, const std::string& message) {
    response.set_json(status, {{"error", message}, {"code", code_for(status)}});
}

void reply_api_error(HttpResponse& response, const Error& error) { reply_api_error(response, error.status, error.message); }

}  // namespace halvex
