#pragma once
// Where a click on a desktop notification may take the window: a fragment route of the Web UI
// ("#/feed", "#/c/<id>"), which only moves the page inside the app, never an address elsewhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

inline constexpr std::size_t kMaxClickRouteLength = 2048;

// Nothing when `route` is "#/" followed by URL fragment characters (percent escapes complete), at
// most kMaxClickRouteLength bytes long; else the refusal text.
std::optional<std::string> click_route_refusal(std::string_view route);

}  // namespace halvex
