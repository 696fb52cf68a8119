#pragma once

#include <chrono>
#include <cstdint>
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

// One update the bot received: the chat it came from and, when it is a "/start <code>" message (what
// a start link sends), the code.
struct TelegramUpdate {
    std::int64_t update_id = 0;
    TelegramChat chat;
    std::string start_code;
};

// The updates of a getUpdates result (a JSON list) that name a chat, in their order; an error when
// the result is not a list.
Result<std::vector<TelegramUpdate>> updates_of(const std::string& result);

// The code of a "/start <code>" (or "/start@bot_name <code>") message; empty for any other text.
// Codes are 1 to 64 letters, digits, "_" or "-", which is what a start link can carry.
std::string start_code_of(const std::string& message_text);

// The text with every spelling of the bot token in it (whole, its secret part, percent-encoded)
// replaced, so that an error Telegram or a proxy echoes can be shown and logged.
std::string without_bot_token(std::string text, const std::string& token);

// The service's notification bot, reached through the configured bot API base URL. The token is part
// of every request URL, so URLs are never logged, and every text from the bot API has the token
// removed before it is passed on.
class TelegramBot {
public:
    explicit TelegramBot(const ChannelSettings& settings) : m_settings(settings) {}

    // "@" + the bot's user name, empty while it is unknown. Asked with getMe and kept for a while; one
    // caller at a time refreshes it, everybody else gets the name as last known at once, so a slow
    // bot API holds up one request, never all of them.
    std::string user_name();
    // Updates from `offset` on (getUpdates, at most `limit`); passing an offset confirms those before it.
    Result<std::vector<TelegramUpdate>> updates(std::int64_t offset, int limit);
    // Drops a webhook another integration set on the bot, so that updates can be read again.
    Status drop_webhook();
    Status send_message(const std::string& chat_id, const std::string& text);

private:
    // The result of one bot API method, or Telegram's description of why it refused.
    Result<std::string> call(const std::string& method, const std::string& json_body);

    const ChannelSettings& m_settings;
    std::mutex m_name_mutex;  // guards the three members below; never held during a request
    std::string m_user_name;
    std::chrono::steady_clock::time_point m_name_fresh_until{};
    bool m_name_refreshing = false;
};

}  // namespace halvex
