#pragma once

#include <chrono>
#include <cstddef>

#include "app/deploy_profile.h"
#include "core/result.h"

namespace halvex {

// What integration fetches may reach and how long and how much they may take. Set per deployment:
// INTEGRATION_HOSTS is "public" (https hosts on public addresses only; the default) or "loopback"
// (also http and https on this machine, for local and test deployments); INTEGRATION_TIMEOUT_SECONDS
// bounds each outside call, INTEGRATION_REQUEST_SECONDS all calls of one request together (token and
// every endpoint), so that a slow system holds a worker for a bounded time whatever its endpoints.
struct IntegrationSettings {
    bool allow_loopback = false;
    std::chrono::seconds timeout{20};
    std::chrono::seconds request_timeout{30};
    std::size_t max_response_bytes = 8 * 1024 * 1024;
    std::size_t max_records_per_endpoint = 1000;
};

Result<IntegrationSettings> read_integration_settings(const DeployProfile& profile);

}  // namespace halvex
