#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace halvex::test {

inline const std::string project_id = "6a1f0c3e9b2d4a7c8e15";
inline const std::string database_id = "6a1f0c4b7d3e2f9a1c08";
inline const std::string documents_path = "/v1/databases/" + database_id + "/collections/";

struct Reply {
    int status = 0;
    nlohmann::json body;                        // null when the body is not JSON
    std::string text;
    std::map<std::string, std::string> headers;  // lower-case names; repeated headers joined by "\n"

    std::string header(const std::string& name) const;
};

using Headers = std::map<std::string, std::string>;

// Plain HTTP calls to the service under test.
class ServiceClient {
public:
    explicit ServiceClient(int port) : m_port(port) {}

    Reply send(const std::string& method, const std::string& path, const std::string& body = "", const Headers& headers = {}) const;
    // A /v1 call as the web client makes it: project header, JSON body.
    Reply v1(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body = std::nullopt,
             Headers headers = {}) const;
    // A /api call with the JWT header (none when empty).
    Reply api(const std::string& method, const std::string& path, const std::string& jwt,
              const std::optional<nlohmann::json>& body = std::nullopt) const;

private:
    int m_port;
};

std::string url_encode(const std::string& text);
// "?queries[0]=...&queries[1]=..." for the given query objects.
std::string queries(const std::vector<nlohmann::json>& list);

// A signed-up, signed-in user: the fallback-cookie header its session travels in, and a JWT.
struct TestUser {
    std::string id;
    std::string email;
    std::string password;
    std::string session_value;
    std::string jwt;

    Headers session() const;
};

TestUser sign_up(const ServiceClient& client, const std::string& name = "Test User");
// Creates an organisation and the user's membership the way onboarding does; returns its id.
std::string create_organisation(const ServiceClient& client, const TestUser& user, const std::string& name = "Acme");

}  // namespace halvex::test
