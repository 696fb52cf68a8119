#pragma once

#include <cstdint>
#include <string>

#include "storage/database.h"

namespace halvex {

// AI tokens used per organisation and calendar month (UTC).
class UsageStore {
public:
    explicit UsageStore(Database& database) : m_database(database) {}

    std::int64_t tokens_used(const std::string& organisation_id, const std::string& month);
    // Adds to the counter of the month holding `at_ms`; called for every answered chat turn.
    void add_tokens(const std::string& organisation_id, std::int64_t tokens, std::int64_t at_ms);

private:
    Database& m_database;
};

}  // namespace halvex
