#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/result.h"
#include "notifications/channel_settings.h"
#include "notifications/delivery_channels.h"
#include "notifications/telegram_bot.h"

namespace halvex {

// Where one user's notifications go.
struct Recipient {
    std::string email_address;
    std::string telegram_chat_id;
};

// The address of the preferences' e-mail channel (the account's e-mail when it is empty) and the
// Telegram chat id (numbers as their decimal text).
Recipient recipient_of(const nlohmann::json& preferences, const std::string& account_email);

// The service's delivery channels as the deployment configures them.
class NotificationChannels {
public:
    explicit NotificationChannels(ChannelSettings settings);

    bool configured(DeliveryChannel channel) const;
    TelegramBot& telegram() { return m_telegram; }
    // Sends one message; a channel that is not configured fails with its reason.
    Status deliver(DeliveryChannel channel, const Recipient& recipient, const std::string& subject, const std::string& text);

private:
    ChannelSettings m_settings;
    TelegramBot m_telegram;
};

}  // namespace halvex
