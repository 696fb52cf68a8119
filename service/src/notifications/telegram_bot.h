#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/result.h"
#include "notifications/channel_settings.h"

namespace halvex {

struct TelegramChat {
    std::string id;  // as Telegram numbers it, in decimal
    std::string title;
    std::string username;  // without the leading at sign; may be empty
};

struct TelegramChats {
    bool ok = false;
    std::string error;  // Telegram's own description when it refused, e.g. a webhook conflict
    std::vector<TelegramChat> chats;
};

// The chats found in a getUpdates answer, each once, in the order they first appear.
TelegramChats chats_of_updates(const std::string& answer);

// The service's notification bot, reached through the configured bot API base URL. The token is part
// of every request URL, so URLs are never logged or put into error texts.
class TelegramBot {
public:
    explicit TelegramBot(const ChannelSettings& settings) : m_settings(settings) {}

    // "@" + the bot's user name (asked once with getMe), empty when it cannot be read.
    std::string user_name();
    // Chats that wrote to the bot recently (getUpdates).
    TelegramChats chats();
    // Drops a webhook another integration set on the bot, then reads the chats.
    TelegramChats take_over();
    Status send_message(const std::string& chat_id, const std::string& text);

private:
    // The result of one bot API method, or Telegram's description of why it refused.
    Result<std::string> call(const std::string& method, const std::string& json_body);

    const ChannelSettings& m_settings;
    std::mutex m_mutex;
    std::string m_user_name;
};

}  // namespace halvex
