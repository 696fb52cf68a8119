/*
 * Builds the next hop from a copy, so the request passed in stays unchanged. The status settles
 * method and body first; the origin then decides about credentials, whatever the status was.
 */
#include "redirect_rule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace halvex {
namespace {

// Only the header's name is lowered, so the names in the list must be given in lower case.
bool name_is_one_of(const std::string& name, std::initializer_list<std::string_view> names) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(names.begin(), names.end(), lower) != names.end();
}

void drop_headers(HttpRequestSpec& request, std::initializer_list<std::string_view> names) {
    std::erase_if(request.headers, [&](const auto& header) { return name_is_one_of(header.first, names); });
}

}  // namespace

bool is_followed_redirect_status(long status) { return status / 100 == 3 && status != 304; }

HttpRequestSpec redirected_request(const HttpRequestSpec& request, long status, const std::string& target_url,
                                   bool same_origin) {
    HttpRequestSpec next = request;
    next.url = target_url;
    // A PUT becomes GET after 303 but stays PUT after 301 or 302.
    const bool becomes_get = (status == 303 && request.method != "HEAD") ||
                             ((status == 301 || status == 302) && request.method == "POST");
    if (becomes_get) {
        next.method = "GET";
        next.body.clear();
        // These headers describe the body that was just cleared and would be wrong on a request
        // without one.
        drop_headers(next, {"content-type", "content-length", "content-encoding", "content-language",
                            "content-location"});
    }
    if (!same_origin) drop_headers(next, {"authorization", "proxy-authorization", "cookie"});
    return next;
}

}  // namespace halvex
