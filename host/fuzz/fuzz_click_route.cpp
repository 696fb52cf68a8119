// Feeds arbitrary routes to the check of notification click routes: anything it admits must be a
// bounded in-app fragment of URL characters, which the window may set as the page's hash.

#include "click_route.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view route(reinterpret_cast<const char*>(data), size);
    if (halvex::click_route_refusal(route)) return 0;
    if (route.size() > halvex::kMaxClickRouteLength || route.substr(0, 2) != "#/") std::abort();
    for (const char c : route.substr(2)) {
        if (c <= ' ' || c >= 0x7f || std::string_view("\"#<>[\\]^`{|}").find(c) != std::string_view::npos) std::abort();
    }
    return 0;
}
