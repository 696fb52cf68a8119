/*
 * Decides from two profile values whether the portal is served and below which path. SERVE_PORTAL
 * is judged first, so PORTAL_URL matters only after "yes". Its path is cut out of the URL, checked
 * segment by segment and compared with paths the service already uses. The result starts with a
 * slash and does not end with one, which PortalSite's prefix matching relies on.
 */
#include "portal/portal_settings.h"

#include <array>

namespace halvex {

namespace {

// Percent signs are not admitted, so an encoded path is refused, and so is a doubled slash, which
// yields an empty segment.
bool is_plain_segment(const std::string& segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char character : segment) {
        bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                       (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_';
        if (!allowed) return false;
    }
    return true;
}

// The path of an absolute URL without its trailing slashes; nothing when it is not a plain path.
std::optional<std::string> url_path(const std::string& url) {
    std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string::npos) return std::nullopt;
    std::size_t path_start = url.find('/', scheme_end + 3);
    if (path_start == std::string::npos) return std::nullopt;
    // Without a query or fragment, find_first_of gives npos; the difference is then still larger
    // than the rest, and substr runs to the end.
    std::string path = url.substr(path_start, url.find_first_of("?#", path_start) - path_start);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Starts after the leading slash. For a bare "/" the loop still runs once, with an empty
    // segment, so the root is refused.
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (!is_plain_segment(path.substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    return path;
}

}  // namespace

Result<std::optional<PortalSettings>> portal_settings(const DeployProfile& profile) {
    std::string serve = profile.value("SERVE_PORTAL");
    if (serve.empty() || serve == "no") return std::optional<PortalSettings>();
    if (serve != "yes") return bad_request("SERVE_PORTAL must be yes or no");
    auto path = url_path(profile.value("PORTAL_URL"));
    if (!path) return bad_request("SERVE_PORTAL=yes needs a PORTAL_URL with a path of its own, such as http://127.0.0.1:8787/portal");
    // "/api/portal" gives "/api" and is refused below; for "/portal" no second slash is found and
    // the whole path is compared.
    std::string first_segment = path->substr(0, path->find('/', 1));
    static const std::array<std::string, 4> taken = {"/api", "/v1", "/verification", "/assets"};
    for (const std::string& used : taken)
        if (first_segment == used) return bad_request("PORTAL_URL's path " + *path + " is already used by the service");
    return std::optional<PortalSettings>(PortalSettings{*path});
}

}  // namespace halvex
