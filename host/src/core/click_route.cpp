/*
 * Checks a notification route from the front and returns the refusal text for the first rule it
 * breaks, or nothing when it passes.
 */
#include "click_route.h"

namespace halvex {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters a URL fragment holds as they are: unreserved, sub-delimiters, ":", "@", "/" and "?".
bool is_fragment_character(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> click_route_refusal(std::string_view route) {
    if (route.size() > kMaxClickRouteLength) {
        return "notification route is longer than " + std::to_string(kMaxClickRouteLength) + " bytes";
    }
    // substr stops at the end of a shorter route, so "" and "#" are refused here without an
    // exception.
    if (route.substr(0, 2) != "#/") return "notification route must be an in-app route starting with #/";
    for (std::size_t i = 2; i < route.size(); ++i) {
        const char c = route[i];
        // A complete escape such as "%2F" is consumed as one unit; in "%2" at the end the "%"
        // reaches the next branch, which refuses it.
        if (c == '%' && i + 2 < route.size() && is_hex_digit(route[i + 1]) && is_hex_digit(route[i + 2])) {
            i += 2;
        } else if (!is_fragment_character(c)) {
            return "notification route holds a character that a URL fragment cannot: use percent escapes";
        }
    }
    return std::nullopt;
}

}  // namespace halvex
