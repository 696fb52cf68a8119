#include "integrations/integration_settings.h"

#include <charconv>

namespace halvex {

Result<IntegrationSettings> read_integration_settings(const DeployProfile& profile) {
    IntegrationSettings settings;
    std::string hosts = profile.value("INTEGRATION_HOSTS");
    if (hosts == "loopback")
        settings.allow_loopback = true;
    else if (!hosts.empty() && hosts != "public")
        return bad_request("INTEGRATION_HOSTS must be \"public\" or \"loopback\", found \"" + hosts + "\"");

    std::string timeout = profile.value("INTEGRATION_TIMEOUT_SECONDS");
    if (!timeout.empty()) {
        int seconds = 0;
        auto [end, error] = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
        if (error != std::errc() || end != timeout.data() + timeout.size() || seconds < 1 || seconds > 300)
            return bad_request("INTEGRATION_TIMEOUT_SECONDS must be a whole number from 1 to 300, found \"" + timeout + "\"");
        settings.timeout = std::chrono::seconds(seconds);
    }
    return settings;
}

}  // namespace halvex
