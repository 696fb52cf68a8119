#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notifications/telegram_bot.h"
#include "storage/database.h"

namespace halvex {

// Which Telegram chats each user linked by sending their start code from it, and how far the
// service has read each bot's updates. A chat may be linked to several users (a team's group).
class TelegramChatLinks {
public:
    explicit TelegramChatLinks(Database& database) : m_database(database) {}

    // Links the chat to the user, or refreshes its title and user name when it already is.
    void link(const std::string& user_id, const TelegramChat& chat);
    // The user's linked chats, in the order they were first linked.
    std::vector<TelegramChat> chats_of(const std::string& user_id);
    bool is_linked(const std::string& user_id, const std::string& chat_id);

    // The first update id of the bot not read yet (0 before the first read).
    std::int64_t next_update_id(const std::string& bot_id);
    // Moves the bot's reading position forward (never back).
    void read_up_to(const std::string& bot_id, std::int64_t next_update_id);

private:
    Database& m_database;
};

}  // namespace halvex
