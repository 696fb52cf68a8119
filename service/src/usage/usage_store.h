#pragma once

#include <cstdint>
#include <string>

#include "storage/database.h"

namespace halvex {

// AI tokens used per usage account and calendar month (UTC). The account is the organisation, or the
// user for chats of a user without one (see account_of).
class UsageStore {
public:
    explicit UsageStore(Database& database) : m_database(database) {}

    // The account a chat's tokens count against: the organisation when there is one, else the user
    // ("user:" + id, which no organisation id can be).
    static std::string account_of(const std::string& organisation_id, const std::string& user_id);

    std::int64_t tokens_used(const std::string& organisation_id, const std::string& month);
    // Adds to the counter of the month holding `at_ms`; called for every answered chat turn.
    void add_tokens(const std::string& organisation_id, std::int64_t tokens, std::int64_t at_ms);

private:
    Database& m_database;
};

}  // namespace halvex
