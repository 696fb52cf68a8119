/*
 * Talks to a connected system over HTTP: first the optional token request, then one request per
 * endpoint. authenticate must run first, because its EndpointAuth decides which Authorization
 * header fetch_endpoint_records sends. Transport failures, statuses outside 200 to 299 and
 * unusable bodies come back as 502 errors instead of exceptions, and configured URLs pass through
 * url_without_secrets before they enter a message composed here. Nothing is cached between calls.
 */
#include "integrations/endpoint_fetch.h"

#include <curl/curl.h>

#include "crypto/base64.h"

namespace halvex {

namespace {

std::string form_encode(const std::string& text) {
    // curl allocates the returned string, so it is copied and released with curl_free. A length of
    // 0 would make curl measure the text itself; form_body skips empty values before they get
    // here.
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr) return {};
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

// Only values are escaped, so field names must be plain literals. Empty values are left out
// altogether: an empty scope adds no "scope=", while the scope "a b" becomes "scope=a%20b".
std::string form_body(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (value.empty()) continue;
        if (!body.empty()) body += '&';
        body += name + "=" + form_encode(value);
    }
    return body;
}

std::string status_text(long status) {
    switch (status) {
        case 400: return "400 Bad Request";
        case 401: return "401 Unauthorized";
        case 403: return "403 Forbidden";
        case 404: return "404 Not Found";
        case 429: return "429 Too Many Requests";
        case 500: return "500 Internal Server Error";
        case 502: return "502 Bad Gateway";
        case 503: return "503 Service Unavailable";
        default: return std::to_string(status);
    }
}

Error upstream_error(const std::string& message) { return Error{502, "integration_failed", message}; }

}  // namespace

Result<EndpointAuth> authenticate(const OutboundHttp& http, const IntegrationConfig& config) {
    if (config.token_url.empty()) return EndpointAuth{};
    // Any grant type other than exactly "password" is sent as client_credentials. The user name
    // and password are then blanked below, so form_body drops them.
    bool password_grant = config.grant_type == "password";
    OutboundRequest request{"POST", config.token_url, {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}}, {}};
    request.body = form_body({{"grant_type", password_grant ? "password" : "client_credentials"},
                              {"client_id", config.client_id},
                              {"client_secret", config.client_secret},
                              {"username", password_grant ? config.username : ""},
                              {"password", password_grant ? config.password : ""},
                              {"scope", config.scope}});
    std::string where = "The token URL " + url_without_secrets(config.token_url);
    auto reply = http.send(request);
    if (!reply) return upstream_error(where + " could not be reached: " + reply.error().message);
    if (reply->status < 200 || reply->status >= 300)
        return upstream_error(where + " answered " + status_text(reply->status) + "; check the client credentials and grant type.");
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below. That test and contains must stay ahead of the indexing. An empty token
    // is refused too, as it would otherwise be sent as a bare "Bearer ".
    nlohmann::json token = nlohmann::json::parse(reply->body, nullptr, false);
    if (!token.is_object() || !token.contains("access_token") || !token["access_token"].is_string() ||
        token["access_token"].get<std::string>().empty())
        return upstream_error(where + " answered without an access_token.");
    return EndpointAuth{token["access_token"].get<std::string>()};
}

Result<ResponseRecords> fetch_endpoint_records(const OutboundHttp& http, const IntegrationConfig& config, const EndpointAuth& auth,
                                               const IntegrationEndpoint& endpoint, std::size_t record_limit) {
    if (endpoint.data_url.empty()) return bad_request("The endpoint has no data URL.");
    OutboundRequest request{endpoint.method, endpoint.data_url, {{"Accept", "application/json"}}, {}};
    if (endpoint.method == "POST") {
        request.headers.emplace_back("Content-Type", "application/json");
        // A POST always carries an empty JSON object, matching the content type it declares.
        request.body = "{}";
    }
    // A bearer token wins over basic authentication, so with the password grant the user name and
    // password go to the token URL and not to the endpoint. The API key is independent and is
    // added beside either of them.
    if (auth.bearer_token)
        request.headers.emplace_back("Authorization", "Bearer " + *auth.bearer_token);
    else if (!config.username.empty())
        request.headers.emplace_back("Authorization", "Basic " + base64_encode(config.username + ":" + config.password));
    if (!config.api_key.empty()) request.headers.emplace_back("X-API-Key", config.api_key);

    auto reply = http.send(request);
    if (!reply) return upstream_error(reply.error().message);
    if (reply->status < 200 || reply->status >= 300)
        return upstream_error("The endpoint " + url_without_secrets(endpoint.data_url) + " answered " + status_text(reply->status) + ".");
    // The limit goes into the parsing step, so that records beyond it are counted but not
    // returned.
    RecordBounds bounds;
    bounds.max_records = record_limit;
    auto records = records_at_path(reply->body, endpoint.response_path, bounds);
    if (!records) return upstream_error(records.error().message);
    return records;
}

}  // namespace halvex
