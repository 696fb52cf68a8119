#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/result.h"
#include "notifications/channel_settings.h"
#include "notifications/delivery_channels.h"
#include "notifications/telegram_bot.h"
#include "notifications/telegram_chat_links.h"
#include "notifications/telegram_link_codes.h"
#include "storage/database.h"

namespace halvex {

// Where one user's notifications go.
struct Recipient {
    std::string user_id;
    std::string email_address;
    std::string telegram_chat_id;
};

// The user's recipient: the address of the preferences' e-mail channel (the account's e-mail when it
// is empty) and the Telegram chat id (numbers as their decimal text).
Recipient recipient_of(const nlohmann::json& preferences, const std::string& user_id, const std::string& account_email);

// The service's delivery channels as the deployment configures them. Telegram messages go only to
// chats the recipient linked with their own start code.
class NotificationChannels {
public:
    NotificationChannels(ChannelSettings settings, Database& database, const std::string& install_key);

    bool configured(DeliveryChannel channel) const;
    // "@" + the bot's user name, empty while unknown (see TelegramBot::user_name).
    std::string telegram_bot_name() { return m_telegram.user_name(); }
    // The code of the user's start link to the bot.
    std::string telegram_link_code(const std::string& user_id) { return m_codes.code_for(user_id); }
    // The chats linked to the user, after linking those that sent a start code since the last lookup.
    TelegramChats telegram_chats(const std::string& user_id);
    // Drops another integration's webhook on the bot, then looks up the user's chats.
    TelegramChats take_over_telegram(const std::string& user_id);
    // Sends one message; a channel that is not configured fails with its reason, a Telegram chat the
    // recipient has not linked with 403.
    Status deliver(DeliveryChannel channel, const Recipient& recipient, const std::string& subject, const std::string& text);

private:
    ChannelSettings m_settings;
    TelegramBot m_telegram;
    TelegramLinkCodes m_codes;
    TelegramChatLinks m_links;
};

}  // namespace halvex
