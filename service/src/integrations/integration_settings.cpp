/*
 * Turns the deployment profile's integration entries into settings, starting from the struct's
 * defaults and stopping at the first bad entry with an error that quotes it.
 */
#include "integrations/integration_settings.h"

#include <charconv>
#include <utility>

namespace halvex {

Result<IntegrationSettings> read_integration_settings(const DeployProfile& profile) {
    IntegrationSettings settings;
    std::string hosts = profile.value("INTEGRATION_HOSTS");
    if (hosts == "loopback")
        settings.allow_loopback = true;
    else if (!hosts.empty() && hosts != "public")
        return bad_request("INTEGRATION_HOSTS must be \"public\" or \"loopback\", found \"" + hosts + "\"");

    for (auto [key, target] : {std::pair{"INTEGRATION_TIMEOUT_SECONDS", &settings.timeout},
                               std::pair{"INTEGRATION_REQUEST_SECONDS", &settings.request_timeout}}) {
        std::string text = profile.value(key);
        if (text.empty()) continue;
        int seconds = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // from_chars stops at the first character it cannot use, so the end check refuses "20s",
        // which would otherwise pass as 20; a number too large for int is refused through the
        // error code.
        if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > 300)
            return bad_request(std::string(key) + " must be a whole number from 1 to 300, found \"" + text + "\"");
        *target = std::chrono::seconds(seconds);
    }
    return settings;
}

}  // namespace halvex
