/*
 * Reads integration settings out of loosely typed JSON and keeps their credentials out of texts.
 * find_integration_config builds a typed config for one id, and the config's secrets() supplies
 * the list that without_secrets blanks out of a message.
 */
#include "integrations/integration_config.h"

#include "core/json_body.h"
#include "integrations/outbound_http.h"

namespace halvex {

namespace {

IntegrationEndpoint read_endpoint(const nlohmann::json& value) {
    // Positional initialisation of members that are all strings: reordering the struct's fields
    // would compile and silently swap values. The same holds for IntegrationConfig below.
    IntegrationEndpoint endpoint{text_member(value, "id"),       text_member(value, "label"),    text_member(value, "dataUrl"),
                                 text_member(value, "method"),   text_member(value, "dataType"), text_member(value, "responsePath")};
    // Anything but an exact "GET", including "get" or a missing method, becomes POST, so later
    // code meets only these two.
    if (endpoint.method != "GET") endpoint.method = "POST";
    return endpoint;
}

}  // namespace

std::string IntegrationEndpoint::display_name() const {
    if (!label.empty()) return label;
    if (!data_url.empty()) return url_without_secrets(data_url);
    return "endpoint";
}

std::vector<std::string> IntegrationConfig::secrets() const {
    std::vector<std::string> found;
    for (const std::string* secret : {&client_secret, &api_key, &password})
        if (!secret->empty()) found.push_back(*secret);
    return found;
}

std::optional<IntegrationConfig> find_integration_config(const nlohmann::json& list, const std::string& id) {
    // An empty id is refused because entries without an id read as empty and would match it.
    if (!list.is_array() || id.empty()) return std::nullopt;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object() || text_member(entry, "id") != id) continue;
        IntegrationConfig config{text_member(entry, "id"),       text_member(entry, "name"),         text_member(entry, "type"),
                                 text_member(entry, "grantType"), text_member(entry, "tokenUrl"),     text_member(entry, "clientId"),
                                 text_member(entry, "clientSecret"), text_member(entry, "apiKey"),   text_member(entry, "username"),
                                 text_member(entry, "password"), text_member(entry, "scope"),        {}};
        auto push = entry.find("push_to_knowledge");
        // Only the JSON boolean false turns this off; null, 0 or the string "false" leave it on.
        config.push_to_knowledge = push == entry.end() || *push != false;
        auto endpoints = entry.find("endpoints");
        if (endpoints != entry.end() && endpoints->is_array())
            for (const nlohmann::json& endpoint : *endpoints)
                if (endpoint.is_object()) config.endpoints.push_back(read_endpoint(endpoint));
        return config;
    }
    return std::nullopt;
}

std::string without_secrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        // An empty string is found at every position, so the loop below would never end.
        if (secret.empty()) continue;
        // The 10 is the length of "[redacted]". Searching on after the marker matters for a secret
        // such as "red", which would otherwise be found inside each new marker for ever.
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 10))
            text.replace(at, secret.size(), "[redacted]");
    }
    return text;
}

}  // namespace halvex
