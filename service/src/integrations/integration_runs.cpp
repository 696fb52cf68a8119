/*
 * Runs all endpoints of an integration in order, either as a test or as a sync that stores
 * records. Both authenticate once and share that result among the endpoints. They differ in
 * failure: test_integration returns a single error if any endpoint fails, while sync_integration
 * reports success or error per endpoint.
 */
#include "integrations/integration_runs.h"

#include <chrono>

#include "integrations/endpoint_fetch.h"

namespace halvex {

namespace {

// The credentials of the integration and the token it obtained: never part of a message.
std::vector<std::string> secrets_of(const IntegrationConfig& config, const EndpointAuth& auth) {
    std::vector<std::string> secrets = config.secrets();
    if (auth.bearer_token) secrets.push_back(*auth.bearer_token);
    return secrets;
}

}  // namespace

Result<std::vector<EndpointTestResult>> test_integration(const OutboundHttp& http, const IntegrationConfig& config, std::size_t record_limit) {
    auto auth = authenticate(http, config);
    // No token exists yet, so the configured credentials are all there is to redact.
    if (!auth) return Error{502, auth.error().type, without_secrets(auth.error().message, config.secrets())};
    std::vector<EndpointTestResult> results;
    std::string failures;
    // A failing endpoint does not stop the loop, so one run names every failing endpoint, joined
    // by "; ".
    for (const IntegrationEndpoint& endpoint : config.endpoints) {
        auto started = std::chrono::steady_clock::now();
        auto records = fetch_endpoint_records(http, config, *auth, endpoint, record_limit);
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (records) {
            results.push_back({endpoint.display_name(), records->received, elapsed});
        } else {
            if (!failures.empty()) failures += "; ";
            failures += endpoint.display_name() + ": " + records.error().message;
        }
    }
    // A single failure discards the results of the endpoints that worked. Redaction runs once over
    // the joined text and includes the token.
    if (!failures.empty()) return Error{502, "integration_failed", without_secrets(failures, secrets_of(config, *auth))};
    return results;
}

std::vector<EndpointSyncResult> sync_integration(const OutboundHttp& http, const RecordStorage& storage, const RecordDestination& destination,
                                                 const IntegrationConfig& config, std::size_t record_limit) {
    std::vector<EndpointSyncResult> results;
    auto auth = authenticate(http, config);
    for (const IntegrationEndpoint& endpoint : config.endpoints) {
        EndpointSyncResult result{endpoint.id, false, {}, {}};
        // A failed token request is repeated as the error of each endpoint, and no endpoint is
        // called. The later branches may dereference auth because this one comes first; records,
        // declared in the next condition, stays in scope for the branches after it.
        if (!auth) {
            result.error = without_secrets(auth.error().message, config.secrets());
        } else if (auto records = fetch_endpoint_records(http, config, *auth, endpoint, record_limit); !records) {
            result.error = without_secrets(records.error().message, secrets_of(config, *auth));
        } else if (auto stored = store_endpoint_records(storage, destination, config, endpoint, *records); !stored) {
            result.error = stored.error().message;
            // The fetch itself worked, so its count is still reported while stored remains 0.
            result.records.received = records->received;
        } else {
            result.records = std::move(*stored);
            result.ok = true;
        }
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace halvex
