#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.h"

namespace halvex {

struct Session {
    std::string id;
    std::string user_id;
    std::string ip;
    std::int64_t created_at = 0;
    std::int64_t expires_at = 0;
};

// A session just created, with its secret. The secret exists only here and in the client's cookie:
// the store keeps its SHA-256 hash.
struct NewSession {
    Session session;
    std::string secret;
};

class SessionStore {
public:
    static constexpr std::chrono::hours lifetime{24 * 365};

    explicit SessionStore(Database& database) : m_database(database) {}

    NewSession create(const std::string& user_id, const std::string& ip);
    // The live session of `user_id` whose secret is `secret`.
    std::optional<Session> find_by_secret(const std::string& user_id, const std::string& secret);
    // The live session with this id.
    std::optional<Session> find_by_id(const std::string& session_id);
    void remove(const std::string& session_id);

private:
    Database& m_database;
};

}  // namespace halvex
