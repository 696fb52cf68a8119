#pragma once
// Which paths the external opener hands to the system: http(s), mailto and tel URLs that match the
// opener's expression, and mailto URLs whose query carries only the fields of a message.

#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// The expression as the refusal text shows it; `\w` is read as a Unicode word character.
inline constexpr std::string_view kOpenPathPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Nothing when `path` may be opened, else the refusal text.
std::optional<std::string> open_path_refusal(std::string_view path);

}  // namespace halvex
