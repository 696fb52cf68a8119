#pragma once

#include <optional>
#include <string>

#include "http/http_message.h"

namespace halvex {

struct SessionCredentials {
    std::string user_id;
    std::string secret;
};

std::string session_cookie_name(const std::string& project_id);

// The session value handed to the client: base64 of {"id": user id, "secret": session secret}.
std::string encode_session_value(const SessionCredentials& credentials);
std::optional<SessionCredentials> decode_session_value(const std::string& value);

// The credentials a request carries, looked for in order: the session cookie, the X-Appwrite-Session
// header, and the session member of the X-Fallback-Cookies JSON header. Anything else means guest.
std::optional<SessionCredentials> read_session_credentials(const HttpRequest& request, const std::string& project_id);

}  // namespace halvex
