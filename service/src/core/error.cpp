/*
 * Builds Error values, one fixed HTTP status per function; callers pass the message first, while
 * the braces follow the member order of Error, status, type, message.
 */
#include "core/error.h"

namespace halvex {

Error bad_request(std::string message, std::string type) { return {400, std::move(type), std::move(message)}; }
Error unauthorized(std::string message, std::string type) { return {401, std::move(type), std::move(message)}; }
Error forbidden(std::string message, std::string type) { return {403, std::move(type), std::move(message)}; }
Error not_found(std::string message, std::string type) { return {404, std::move(type), std::move(message)}; }
Error conflict(std::string message, std::string type) { return {409, std::move(type), std::move(message)}; }
// Takes no type, so a caller's detail can go in the message alone.
Error internal_error(std::string message) { return {500, "general_unknown", std::move(message)}; }

}  // namespace halvex
