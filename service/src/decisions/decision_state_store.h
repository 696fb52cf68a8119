#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "storage/database.h"

namespace halvex {

// The decision state of one conversation (or of a new chat that has no conversation yet), owned by
// one user.
struct DecisionStateRecord {
    std::string id;
    std::string user_id;
    std::string conversation_id;  // empty while the chat has no conversation
    nlohmann::json state;
    std::string execution_status;  // "", "completed" or "failed"
};

class DecisionStateStore {
public:
    explicit DecisionStateStore(Database& database) : m_database(database) {}

    using Change = std::function<nlohmann::json(nlohmann::json state)>;

    // In one transaction: takes the user's state of `conversation_id`, else the user's state `state_id`
    // that belongs to no conversation yet (linking it to `conversation_id` when one is given), else a
    // new one; applies `change` and stores what it returns.
    nlohmann::json update(const std::string& user_id, const std::string& conversation_id, const std::string& state_id,
                          const Change& change);

    std::optional<DecisionStateRecord> find(const std::string& conversation_id, const std::string& user_id);
    // Records how the conversation's last run ended, creating its state when it has none.
    void set_execution_status(const std::string& conversation_id, const std::string& user_id, const std::string& status);

private:
    Database& m_database;
};

}  // namespace halvex
