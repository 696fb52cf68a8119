#pragma once

#include <optional>
#include <string>

#include "storage/database.h"

namespace halvex {

// Each user's code for the notification bot's start link (https://t.me/<bot>?start=<code>): a keyed
// hash of the user id, so it is the same on every visit, cannot be worked out from anything another
// user sees, and is kept in the database only as its SHA-256, to find the user a "/start <code>"
// message belongs to.
class TelegramLinkCodes {
public:
    TelegramLinkCodes(Database& database, const std::string& install_key);

    // The user's code (32 characters of A-Z, a-z, 0-9, "_" and "-").
    std::string code_for(const std::string& user_id);
    // The user whose code this is; nothing for a code never handed out.
    std::optional<std::string> user_of(const std::string& code);

private:
    Database& m_database;
    std::string m_key;
};

}  // namespace halvex
