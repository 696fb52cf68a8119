#pragma once

#include <string>

namespace halvex {

// A failure as a value: the HTTP status it maps to, a machine-readable type and a message for people.
// The /v1 layer renders it in the account server's error shape, the /api layer as {error, code}.
struct Error {
    int status = 500;
    std::string type;
    std::string message;
};

Error bad_request(std::string message, std::string type = "general_argument_invalid");
Error unauthorized(std::string message, std::string type = "general_unauthorized_scope");
Error forbidden(std::string message, std::string type = "general_access_forbidden");
Error not_found(std::string message, std::string type);
Error conflict(std::string message, std::string type);
Error internal_error(std::string message);

}  // namespace halvex
