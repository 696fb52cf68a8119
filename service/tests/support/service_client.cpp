/*
 * Turns test calls into HTTP requests and the answers into Reply values, then builds ready-made
 * users and organisations on top of them. v1() and api() only add their headers and path before
 * handing over to send(), which opens a new client for each call. sign_up() must come before
 * create_organisation(), because the latter acts through the user's session. HTTP error statuses
 * come back as ordinary replies from the call helpers, while the two set-up functions throw on any
 * status but 201.
 */
#include "support/service_client.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace halvex::test {

std::string Reply::header(const std::string& name) const {
    // The keys are stored in lower case, so `name` has to be given in lower case too.
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

Reply ServiceClient::send(const std::string& method, const std::string& path, const std::string& body, const Headers& headers) const {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(60, 0);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.body = body;
    for (const auto& [name, value] : headers) request.headers.emplace(name, value);
    auto result = client.send(request);
    // Reached only when no response came back at all, such as a refused connection or a read
    // timeout.
    if (!result) throw std::runtime_error("request failed: " + method + " " + path);
    Reply reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    // A discarded value would be awkward to compare in a test; null marks a body that is not JSON,
    // and `text` still has the original.
    if (reply.body.is_discarded()) reply.body = nullptr;
    for (const auto& [name, value] : result->headers) {
        std::string key = name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto& slot = reply.headers[key];
        // Two Set-Cookie headers "a=1" and "b=2" end up as "a=1\nb=2" under "set-cookie", so
        // neither overwrites the other.
        slot = slot.empty() ? value : slot + "\n" + value;
    }
    return reply;
}

Reply ServiceClient::v1(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body,
                        Headers headers) const {
    // emplace() leaves an existing entry alone, so a caller can pass its own project or content
    // type to override these defaults.
    headers.emplace("X-Appwrite-Project", project_id);
    if (body) headers.emplace("Content-Type", "application/json");
    return send(method, path, body ? body->dump() : "", headers);
}

Reply ServiceClient::api(const std::string& method, const std::string& path, const std::string& jwt,
                         const std::optional<nlohmann::json>& body) const {
    Headers headers = {{"Content-Type", "application/json"}};
    if (!jwt.empty()) headers.emplace("X-Appwrite-JWT", jwt);
    return send(method, "/api" + path, body ? body->dump() : "", headers);
}

std::string url_encode(const std::string& text) {
    std::string encoded;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. The unsigned
    // type keeps bytes above 127 valid for isalnum() and two digits wide when printed. For
    // example, "queries[0]" becomes "queries%5B0%5D".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

std::string queries(const std::vector<nlohmann::json>& list) {
    std::string text;
    for (std::size_t index = 0; index < list.size(); ++index)
        text += (index ? "&" : "?") + url_encode("queries[" + std::to_string(index) + "]") + "=" + url_encode(list[index].dump());
    return text;
}

Headers TestUser::session() const {
    return {{"X-Fallback-Cookies", nlohmann::json{{"a_session_" + project_id, session_value}}.dump()}};
}

TestUser sign_up(const ServiceClient& client, const std::string& name) {
    static std::atomic<int> counter{0};
    TestUser user;
    // The process id separates test processes and the atomic counter separates calls within one,
    // so addresses do not collide on a shared service.
    user.email = "user" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.test";
    user.password = "correct horse battery";
    Reply created = client.v1("POST", "/v1/account", nlohmann::json{{"userId", "unique()"}, {"email", user.email}, {"password", user.password}, {"name", name}});
    if (created.status != 201) throw std::runtime_error("sign-up failed: " + created.text);
    user.id = created.body["$id"];
    Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", user.email}, {"password", user.password}});
    if (session.status != 201) throw std::runtime_error("sign-in failed: " + session.text);
    // The header's value is itself a JSON object keyed by cookie name, the same shape that
    // session() sends back. It has to be read before the JWT call, which authenticates with it.
    user.session_value = nlohmann::json::parse(session.header("x-fallback-cookies"))["a_session_" + project_id];
    Reply jwt = client.v1("POST", "/v1/account/jwts", nlohmann::json::object(), user.session());
    if (jwt.status != 201) throw std::runtime_error("JWT failed: " + jwt.text);
    user.jwt = jwt.body["jwt"];
    return user;
}

std::string create_organisation(const ServiceClient& client, const TestUser& user, const std::string& name) {
    Reply organisation = client.v1("POST", documents_path + "organisations/documents",
                                   nlohmann::json{{"documentId", "unique()"}, {"data", {{"name", name}, {"plan", "free"}}}}, user.session());
    if (organisation.status != 201) throw std::runtime_error("organisation failed: " + organisation.text);
    std::string id = organisation.body["$id"];
    // The membership row refers to the organisation by the id just returned, so the two calls
    // cannot change places.
    Reply membership = client.v1("POST", documents_path + "user_organisations/documents",
                                 nlohmann::json{{"documentId", "unique()"}, {"data", {{"user_id", user.id}, {"organisation_id", id}, {"role", "owner"}}}},
                                 user.session());
    if (membership.status != 201) throw std::runtime_error("membership failed: " + membership.text);
    return id;
}

}  // namespace halvex::test
