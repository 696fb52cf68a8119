#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "support/service_client.h"
#include "support/service_process.h"

namespace halvex::test {

// The site key of the default deployment profile.
inline const std::string site_key = "local-human-verification";

// The header a page served by the service itself sends: a browser on the web deployment.
inline Headers web_page(int port) { return {{"Origin", "http://127.0.0.1:" + std::to_string(port)}}; }

// A token of the service's verification checkbox, as the widget obtains it.
inline std::string verification_token(const ServiceClient& client) {
    Reply reply = client.send("POST", "/verification/token", nlohmann::json{{"siteKey", site_key}}.dump(),
                              {{"Content-Type", "application/json"}});
    if (reply.status != 200) throw std::runtime_error("verification token failed: " + reply.text);
    return reply.body["token"];
}

// A /api POST without a JWT, as a visitor without an account makes it.
inline Reply visitor_post(const ServiceClient& client, const std::string& path, const nlohmann::json& body, Headers headers = {}) {
    headers.emplace("Content-Type", "application/json");
    return client.send("POST", "/api" + path, body.dump(), headers);
}

inline std::string install_key(const ServiceProcess& service) {
    std::ifstream stream(service.data_dir() / "jwt.key", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

}  // namespace halvex::test
