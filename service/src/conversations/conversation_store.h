#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// A conversation with the agent, owned by one user (within one organisation when it had one).
struct ConversationRecord {
    std::string id;
    std::string user_id;
    std::string organisation_id;
    std::string name;
    std::string source;  // the client that started it, e.g. "halvex-agent"
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// One question and the agent's answer, with what the answer was built from.
struct ConversationExchange {
    std::string query;
    std::string answer;
    nlohmann::json sources = nlohmann::json::array();
    nlohmann::json usage;          // null when unknown
    nlohmann::json rich_response;  // null when the answer has no structured result
    std::int64_t created_at = 0;
};

// Which of a user's conversations to list.
struct ConversationFilter {
    std::vector<std::string> sources;  // empty: every source
    bool oldest_first = false;         // by last update
    std::size_t limit = 100;
    std::size_t offset = 0;
};

class ConversationStore {
public:
    explicit ConversationStore(Database& database) : m_database(database) {}

    ConversationRecord create(const std::string& user_id, const std::string& organisation_id, const std::string& name,
                              const std::string& source);
    // Stores the exchange at the end of the conversation and marks the conversation updated.
    void append_exchange(const std::string& conversation_id, ConversationExchange exchange);

    // The conversation when it exists and belongs to `user_id`.
    std::optional<ConversationRecord> find(const std::string& id, const std::string& user_id);
    std::vector<ConversationRecord> list(const std::string& user_id, const ConversationFilter& filter);
    std::vector<ConversationExchange> exchanges(const std::string& conversation_id);

    // Both change only a conversation of `user_id`; false when there is none with that id.
    bool rename(const std::string& id, const std::string& user_id, const std::string& name);
    bool remove(const std::string& id, const std::string& user_id);

private:
    Database& m_database;
};

}  // namespace halvex
