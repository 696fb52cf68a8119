#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "integrations/integration_config.h"
#include "integrations/outbound_http.h"
#include "integrations/response_records.h"

namespace halvex {

// How requests of one integration authenticate: a bearer token from the token URL, the API key
// header, or basic authentication with the user name and password when there is no token URL.
struct EndpointAuth {
    std::optional<std::string> bearer_token;
};

// Asks the integration's token URL for an access token (OAuth 2 client-credentials or password
// grant, form-encoded, client credentials in the body). Without a token URL there is no token.
Result<EndpointAuth> authenticate(const OutboundHttp& http, const IntegrationConfig& config);

// Calls one endpoint and returns the records at its response path: the first `record_limit` and how
// many there were. Messages never hold credentials.
Result<ResponseRecords> fetch_endpoint_records(const OutboundHttp& http, const IntegrationConfig& config, const EndpointAuth& auth,
                                               const IntegrationEndpoint& endpoint, std::size_t record_limit);

}  // namespace halvex
