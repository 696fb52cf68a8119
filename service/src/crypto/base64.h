#pragma once

#include <optional>
#include <string>

namespace halvex {

std::string base64_encode(const std::string& bytes);
std::optional<std::string> base64_decode(const std::string& text);

// The URL-safe alphabet without padding, as JSON Web Tokens use it.
std::string base64url_encode(const std::string& bytes);
std::optional<std::string> base64url_decode(const std::string& text);

}  // namespace halvex
