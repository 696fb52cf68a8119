#pragma once
// Masks secrets before they can reach a log line.

#include <string>
#include <string_view>

namespace halvex {

inline constexpr std::string_view kRedacted = "[redacted]";

// True for headers that carry credentials: Authorization, Proxy-Authorization, Cookie, Set-Cookie,
// X-Appwrite-JWT, X-Appwrite-Key, X-Fallback-Cookies (case-insensitive).
bool is_secret_header(std::string_view name);

// The header value as it may be logged.
std::string loggable_header_value(std::string_view name, std::string_view value);

// A request or response body as it may be logged: its size only.
std::string loggable_body(std::size_t size);

// Masks credentials inside free text: JSON web tokens, "Bearer <token>", secret header lines and
// password / secret / token members of JSON or form text.
std::string redact_secrets(std::string_view text);

}  // namespace halvex
