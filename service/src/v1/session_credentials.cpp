/*
 * Packs a user id and session secret into one base64 value and finds that value again in a
 * request. read_session_credentials collects the candidates from the cookie and two headers and
 * returns the first that decode_session_value accepts. Decoding checks the form alone; whether the
 * secret is right is for the authenticator to decide.
 */
#include "v1/session_credentials.h"

#include <nlohmann/json.hpp>

#include "core/json_body.h"
#include "core/json_depth.h"
#include "crypto/base64.h"

namespace halvex {

namespace {

// For "a=1; a_session_p=xyz" the second pair is " a_session_p=xyz": first is 1, equals is 12, and
// the 11 characters between them are the name. The first match wins, and an absent cookie gives an
// empty string.
std::string cookie_value(const std::string& cookie_header, const std::string& name) {
    std::size_t start = 0;
    while (start < cookie_header.size()) {
        std::size_t end = cookie_header.find(';', start);
        if (end == std::string::npos) end = cookie_header.size();
        std::string pair = cookie_header.substr(start, end - start);
        std::size_t first = pair.find_first_not_of(' ');
        std::size_t equals = pair.find('=');
        // Splitting at the first "=" keeps any "=" padding of the base64 value intact.
        if (first != std::string::npos && equals != std::string::npos && pair.substr(first, equals - first) == name)
            return pair.substr(equals + 1);
        start = end + 1;
    }
    return {};
}

std::string fallback_value(const std::string& header, const std::string& name) {
    nlohmann::json fallback = parse_outside_json(header);
    return fallback.is_object() ? text_member(fallback, name.c_str()) : std::string();
}

}  // namespace

std::string session_cookie_name(const std::string& project_id) { return "a_session_" + project_id; }

std::string encode_session_value(const SessionCredentials& credentials) {
    return base64_encode(nlohmann::json{{"id", credentials.user_id}, {"secret", credentials.secret}}.dump());
}

std::optional<SessionCredentials> decode_session_value(const std::string& value) {
    auto decoded = base64_decode(value);
    if (!decoded) return std::nullopt;
    nlohmann::json parsed = parse_outside_json(*decoded);
    if (!parsed.is_object()) return std::nullopt;
    SessionCredentials credentials{text_member(parsed, "id"), text_member(parsed, "secret")};
    // Both parts are required, so a value with one of them empty counts as no credentials.
    if (credentials.user_id.empty() || credentials.secret.empty()) return std::nullopt;
    return credentials;
}

std::optional<SessionCredentials> read_session_credentials(const HttpRequest& request, const std::string& project_id) {
    std::string name = session_cookie_name(project_id);
    for (const std::string& value : {cookie_value(request.header("cookie"), name), request.header("x-appwrite-session"),
                                     fallback_value(request.header("x-fallback-cookies"), name)}) {
        if (value.empty()) continue;
        // A value that does not decode is passed over, so a damaged cookie does not hide a usable
        // header.
        if (auto credentials = decode_session_value(value)) return credentials;
    }
    return std::nullopt;
}

}  // namespace halvex
