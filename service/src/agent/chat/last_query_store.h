#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "storage/database.h"

namespace halvex {

// The last query of each conversation, so that a follow-up ("and the month before?") can build on it,
// also after a reload or a restart. Removed with its conversation.
class LastQueryStore {
public:
    explicit LastQueryStore(Database& database) : m_database(database) {}

    // Replaces the conversation's last query; a null query forgets it.
    void keep(const std::string& conversation_id, const nlohmann::json& query);
    // The conversation's last query, or null.
    nlohmann::json last(const std::string& conversation_id);

private:
    Database& m_database;
};

}  // namespace halvex
