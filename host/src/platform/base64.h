#pragma once
// Standard base64 (RFC 4648, with padding) for bytes on the page's message channel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::platform {

std::string base64_encode(const std::vector<std::uint8_t>& bytes);

// nullopt for text that is not padded standard base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace halvex::platform
