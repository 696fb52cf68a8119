/*
 * Stores users' linked chats and each bot's reading position in two database tables. Every method
 * works on a connection of its own and the class holds no cache, so an answer reflects what the
 * tables contain at that moment. Links and positions are independent: writing one does not touch
 * the other.
 */
#include "notifications/telegram_chat_links.h"

#include "core/clock.h"

namespace halvex {

void TelegramChatLinks::link(const std::string& user_id, const TelegramChat& chat) {
    Connection connection = m_database.connect();
    connection
        .prepare("INSERT INTO telegram_chat_links (user_id, chat_id, title, username, linked_at) VALUES (?, ?, ?, ?, ?) "
                 "ON CONFLICT (user_id, chat_id) DO UPDATE SET title = excluded.title, username = excluded.username")
        .add(user_id).add(chat.id).add(chat.title).add(chat.username).add(now_ms())
        .run();
}

std::vector<TelegramChat> TelegramChatLinks::chats_of(const std::string& user_id) {
    Connection connection = m_database.connect();
    Statement rows = connection.prepare("SELECT chat_id, title, username FROM telegram_chat_links WHERE user_id = ? ORDER BY seq");
    rows.add(user_id);
    std::vector<TelegramChat> chats;
    while (rows.step()) chats.push_back({rows.text(0), rows.text(1), rows.text(2)});
    return chats;
}

bool TelegramChatLinks::is_linked(const std::string& user_id, const std::string& chat_id) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare("SELECT 1 FROM telegram_chat_links WHERE user_id = ? AND chat_id = ?");
    row.add(user_id).add(chat_id);
    // A row was found exactly when step returns true; the selected value itself is not read.
    return row.step();
}

std::int64_t TelegramChatLinks::next_update_id(const std::string& bot_id) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare("SELECT next_update_id FROM telegram_update_positions WHERE bot_id = ?");
    row.add(bot_id);
    return row.step() ? row.integer(0) : 0;
}

void TelegramChatLinks::read_up_to(const std::string& bot_id, std::int64_t next_update_id) {
    Connection connection = m_database.connect();
    // In the update, the bare next_update_id is the stored value and excluded the offered one.
    // With 105 stored, an offer of 101 leaves 105, so a late caller cannot make updates count as
    // unread again.
    connection
        .prepare("INSERT INTO telegram_update_positions (bot_id, next_update_id) VALUES (?, ?) "
                 "ON CONFLICT (bot_id) DO UPDATE SET next_update_id = MAX(next_update_id, excluded.next_update_id)")
        .add(bot_id).add(next_update_id)
        .run();
}

}  // namespace halvex
