/*
 * Keeps one running token counter per account and month in ai_usage.
 */
#include "usage/usage_store.h"

#include "core/clock.h"

namespace halvex {

std::string UsageStore::account_of(const std::string& organisation_id, const std::string& user_id) {
    return organisation_id.empty() ? "user:" + user_id : organisation_id;
}

std::int64_t UsageStore::tokens_used(const std::string& organisation_id, const std::string& month) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare("SELECT tokens_used FROM ai_usage WHERE organisation_id = ? AND month = ?");
    row.add(organisation_id).add(month);
    // No row yet means nothing was counted for that month.
    return row.step() ? row.integer(0) : 0;
}

void UsageStore::add_tokens(const std::string& organisation_id, std::int64_t tokens, std::int64_t at_ms) {
    Connection connection = m_database.connect();
    // One statement inserts the first count or adds to the stored one, so no read is needed
    // beforehand: adding 300 to 1200 stores 1500. The conflict clause relies on a unique key over
    // both columns.
    connection
        .prepare("INSERT INTO ai_usage (organisation_id, month, tokens_used) VALUES (?, ?, ?) "
                 "ON CONFLICT (organisation_id, month) DO UPDATE SET tokens_used = tokens_used + excluded.tokens_used")
        .add(organisation_id).add(utc_month(at_ms)).add(tokens)
        .run();
}

}  // namespace halvex
