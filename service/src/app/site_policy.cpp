/*
 * Builds the web pages' security headers from the deployment profile. Configured URLs are cut down
 * to their origins and collected in one set per kind of source, and the sets are then written out
 * as directives of a single policy string. A URL that yields no origin adds nothing.
 */
#include "app/site_policy.h"

#include <set>

namespace halvex {

namespace {

// "https://host:port" of a URL, or nothing when it has no scheme and host.
std::string origin_of(const std::string& url) {
    std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string::npos || scheme_end == 0) return {};
    std::size_t host_end = url.find_first_of("/?#", scheme_end + 3);
    std::string origin = url.substr(0, host_end);
    return origin.size() > scheme_end + 3 ? origin : std::string();
}

std::string joined(const std::set<std::string>& sources) {
    std::string text;
    // The leading space separates the first source from the directive name. The set drops
    // duplicates, so two settings with the same origin give one entry.
    for (const std::string& source : sources) text += " " + source;
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> site_security_headers(const DeployProfile& profile) {
    std::set<std::string> connect = {"'self'"};
    for (const char* key : {"API_URL", "APPWRITE_ENDPOINT"})
        if (std::string origin = origin_of(profile.value(key)); !origin.empty()) connect.insert(origin);

    std::set<std::string> scripts = {"'self'"};
    std::set<std::string> frames;
    std::string verification = origin_of(profile.value("RECAPTCHA_SCRIPT_URL"));
    if (!verification.empty()) {
        scripts.insert(verification);
        connect.insert(verification);
        frames.insert(verification);
    }
    // Google's widget loads its code from gstatic and draws its challenge in frames of its own hosts.
    if (verification == "https://www.google.com") {
        scripts.insert("https://www.gstatic.com");
        frames.insert("https://recaptcha.google.com");
    }
    // Copied only after the script sources are complete, so images may also come from the
    // verification hosts.
    std::set<std::string> images = scripts;
    images.insert({"data:", "blob:"});

    std::string policy = "default-src 'self'; script-src" + joined(scripts) + "; style-src 'self' 'unsafe-inline'; img-src" +
                         joined(images) + "; font-src 'self' data:; connect-src" + joined(connect) + "; frame-src" +
                         (frames.empty() ? std::string(" 'none'") : joined(frames)) +
                         "; frame-ancestors 'none'; base-uri 'self'; form-action 'self'; object-src 'none'";
    return {{"Content-Security-Policy", policy},
            {"X-Frame-Options", "DENY"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "same-origin"}};
}

}  // namespace halvex
