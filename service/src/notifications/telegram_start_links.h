#pragma once

#include <string>

#include "core/result.h"
#include "notifications/telegram_bot.h"
#include "notifications/telegram_chat_links.h"
#include "notifications/telegram_link_codes.h"

namespace halvex {

// Reads the bot's updates not read yet and links every chat that sent a user's start code to that
// user; codes nobody was given are ignored. The updates read are confirmed to Telegram, so each is
// read once. Fails with the bot API's reason (a webhook conflict, for one).
Status link_started_chats(TelegramBot& bot, TelegramChatLinks& links, TelegramLinkCodes& codes, const std::string& bot_id);

}  // namespace halvex
