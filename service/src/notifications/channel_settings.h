#pragma once

#include <string>

#include "app/deploy_profile.h"

namespace halvex {

// Where the service delivers notifications. Each value comes from the deployment profile, and an
// environment variable of the same name overrides it, so that secrets (SMTP_PASSWORD,
// TELEGRAM_BOT_TOKEN) can stay out of the profile files. None of them is ever logged.
struct ChannelSettings {
    std::string smtp_url;       // smtp://host:port (STARTTLS) or smtps://host:port (TLS from the start)
    std::string smtp_from;      // sender address
    std::string smtp_username;  // optional login
    std::string smtp_password;
    std::string telegram_api_url = "https://api.telegram.org";
    std::string telegram_bot_token;

    bool email_configured() const { return !smtp_url.empty() && !smtp_from.empty(); }
    bool telegram_configured() const { return !telegram_bot_token.empty(); }
    // The bot's own id, the part of the token before its colon; not secret (empty for a token without one).
    std::string telegram_bot_id() const {
        std::size_t colon = telegram_bot_token.find(':');
        return colon == std::string::npos ? std::string() : telegram_bot_token.substr(0, colon);
    }
};

ChannelSettings channel_settings_of(const DeployProfile& profile);

}  // namespace halvex
