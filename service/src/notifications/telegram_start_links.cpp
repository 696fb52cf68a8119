#include "notifications/telegram_start_links.h"

#include <limits>

namespace halvex {

namespace {

// Updates per request (Telegram's own maximum) and requests per lookup: a bot flooded with messages
// costs one lookup a bounded time; the next lookup goes on from where this one stopped.
constexpr int updates_per_read = 100;
constexpr int reads_per_lookup = 10;

}  // namespace

Status link_started_chats(TelegramBot& bot, TelegramChatLinks& links, TelegramLinkCodes& codes, const std::string& bot_id) {
    std::int64_t next = links.next_update_id(bot_id);
    for (int read = 0; read < reads_per_lookup; ++read) {
        auto updates = bot.updates(next, updates_per_read);
        if (!updates) return updates.error();
        std::int64_t after = next;
        for (const TelegramUpdate& update : *updates) {
            if (update.update_id >= after && update.update_id < std::numeric_limits<std::int64_t>::max()) after = update.update_id + 1;
            if (update.start_code.empty()) continue;
            if (auto user = codes.user_of(update.start_code)) links.link(*user, update.chat);
        }
        if (after == next) break;  // nothing new: every update is read
        links.read_up_to(bot_id, after);
        next = after;
        if (updates->size() < static_cast<std::size_t>(updates_per_read)) break;
    }
    return success();
}

}  // namespace halvex
