#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

// One configured endpoint of a connected system, as the workspace's integrations_config stores it.
struct IntegrationEndpoint {
    std::string id;
    std::string label;
    std::string data_url;
    std::string method;  // "GET" or "POST"
    std::string data_type;
    std::string response_path;

    // The label, else the data URL without its query, else "endpoint": safe to show in messages.
    std::string display_name() const;
};

// One element of integrations_config with the members the server's fetches use.
struct IntegrationConfig {
    std::string id;
    std::string name;
    std::string type;
    std::string grant_type;  // "client_credentials" or "password"
    std::string token_url;
    std::string client_id;
    std::string client_secret;
    std::string api_key;
    std::string username;
    std::string password;
    std::string scope;
    std::vector<IntegrationEndpoint> endpoints;
    bool push_to_knowledge = true;  // fetched records also go to the knowledge base; only an explicit false stops it

    // Every non-empty credential, so that texts can be checked for them before they leave the service.
    std::vector<std::string> secrets() const;
};

// The entry with this id in an integrations_config list, read leniently (missing or mistyped members
// count as empty).
std::optional<IntegrationConfig> find_integration_config(const nlohmann::json& list, const std::string& id);

// `text` with every occurrence of the secrets replaced by "[redacted]".
std::string without_secrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace halvex
