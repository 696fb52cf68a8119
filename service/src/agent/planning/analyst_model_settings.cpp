/*
 * Collects the model server's settings from the environment and the deployment profile and accepts
 * them only when they fit together. The model name, key and time-out are checked first; without a
 * URL the reader then stops, otherwise it reduces the URL to a plain base and puts its scheme and
 * host to the address rules. The same splitting of a URL later gives the host that is shown to
 * users.
 */
#include "agent/planning/analyst_model_settings.h"

#include <charconv>
#include <cstdlib>

#include "integrations/address_policy.h"
#include "integrations/outbound_http.h"

namespace halvex {

namespace {

// The environment's value of `key`, else the profile's.
std::string profile_or_environment(const DeployProfile& profile, const char* key) {
    // A variable set to an empty string counts as unset, so it cannot blank out a value the
    // profile gives.
    if (const char* value = std::getenv(key); value != nullptr && *value != '\0') return value;
    return profile.value(key);
}

struct UrlHost {
    std::string scheme, authority, host;
};

// The scheme, "host[:port]" and bare host of a URL in url_without_secrets' form.
UrlHost host_of(const std::string& url) {
    UrlHost parts;
    std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string::npos) return parts;
    parts.scheme = url.substr(0, scheme_end);
    std::size_t start = scheme_end + 3;
    // With no slash after the host, find gives npos and the count reaches past the end, which
    // substr cuts to the rest of the text.
    parts.authority = url.substr(start, url.find('/', start) - start);
    parts.host = parts.authority;
    if (!parts.host.empty() && parts.host.front() == '[') parts.host = parts.host.substr(1, parts.host.find(']') - 1);
    else parts.host = parts.host.substr(0, parts.host.find(':'));
    return parts;
}

}  // namespace

std::string AnalystModelSettings::host() const { return host_of(url).authority; }

Result<AnalystModelSettings> read_analyst_model_settings(const DeployProfile& profile) {
    AnalystModelSettings settings;
    std::string url = profile_or_environment(profile, "ANALYST_MODEL_URL");
    settings.model = profile_or_environment(profile, "ANALYST_MODEL");
    if (const char* key = std::getenv("ANALYST_MODEL_KEY"); key != nullptr) settings.key = key;
    // Both being empty is valid and means no model; only one without the other is an error.
    if (url.empty() != settings.model.empty())
        return bad_request("ANALYST_MODEL_URL and ANALYST_MODEL must be set together (the server's base URL and the model's name)");
    if (settings.model.size() > 200 || settings.model.find_first_of("\r\n") != std::string::npos)
        return bad_request("ANALYST_MODEL must be a model name of at most 200 characters on one line");
    if (settings.key.find_first_of("\r\n") != std::string::npos) return bad_request("ANALYST_MODEL_KEY must be on one line");

    std::string text = profile_or_environment(profile, "ANALYST_MODEL_TIMEOUT_SECONDS");
    if (!text.empty()) {
        int seconds = 0;
        // from_chars stops at the first character that does not fit, so the end is compared too:
        // "30s" parses as 30 but leaves the "s" and is refused.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > 300)
            return bad_request("ANALYST_MODEL_TIMEOUT_SECONDS must be a whole number from 1 to 300, found \"" + text + "\"");
        settings.timeout = std::chrono::seconds(seconds);
    }
    // Comes after the checks above, so a malformed time-out is reported even when no model is set
    // up.
    if (url.empty()) return settings;

    // Credentials belong in ANALYST_MODEL_KEY: a URL holding a user, a query or a fragment is refused,
    // so that the URL can be shown as it is.
    if (url.find_first_of("@?#") != std::string::npos)
        return bad_request("ANALYST_MODEL_URL must be a plain base URL without user, query or fragment (the key goes in ANALYST_MODEL_KEY)");
    std::string plain = url_without_secrets(url);
    UrlHost parts = host_of(plain);
    if (parts.host.empty()) return bad_request("ANALYST_MODEL_URL is not a valid http or https address");
    if (!scheme_allowed(parts.scheme, parts.host, true))
        return bad_request("ANALYST_MODEL_URL must use https, or http to a server on this machine (127.0.0.1, ::1 or localhost)");
    while (!plain.empty() && plain.back() == '/') plain.pop_back();
    // With its trailing slashes gone, the base joins the path completions_url appends with a
    // single slash.
    settings.url = plain;
    return settings;
}

}  // namespace halvex
