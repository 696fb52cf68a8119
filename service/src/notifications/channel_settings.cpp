/*
 * Fills the channel settings, taking each value from the environment, else the profile, else a
 * fallback.
 */
#include "notifications/channel_settings.h"

#include <cstdlib>

namespace halvex {

namespace {

std::string setting(const DeployProfile& profile, const char* key, std::string fallback = "") {
    // A variable set to an empty string counts as unset, so it cannot blank a profile value.
    if (const char* value = std::getenv(key); value != nullptr && *value != '\0') return value;
    std::string value = profile.value(key);
    return value.empty() ? fallback : value;
}

}  // namespace

ChannelSettings channel_settings_of(const DeployProfile& profile) {
    ChannelSettings settings;
    settings.smtp_url = setting(profile, "SMTP_URL");
    settings.smtp_from = setting(profile, "SMTP_FROM");
    settings.smtp_username = setting(profile, "SMTP_USERNAME");
    settings.smtp_password = setting(profile, "SMTP_PASSWORD");
    // Passes the struct's own default as fallback, or an unset value would erase it.
    settings.telegram_api_url = setting(profile, "TELEGRAM_API_URL", settings.telegram_api_url);
    settings.telegram_bot_token = setting(profile, "TELEGRAM_BOT_TOKEN");
    return settings;
}

}  // namespace halvex
