#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "storage/database.h"

namespace halvex {

// What the registration conversation has collected so far. The password is never part of it: the
// account is created in the turn that receives it.
struct RegistrationDraft {
    std::string step;
    std::string name;
    std::string company;
    std::string email;
};

// Registration conversations in progress, kept in the database so a restart does not lose them.
// A session ends after 30 minutes without a turn. Its id is a random secret; only its hash is stored.
class RegistrationSessions {
public:
    static constexpr std::chrono::minutes idle_lifetime{30};

    explicit RegistrationSessions(Database& database) : m_database(database) {}

    // Starts a session with `draft` and answers its id. Sessions idle for too long are dropped here.
    std::string create(const RegistrationDraft& draft);
    // The draft of a live session; nothing when the id is unknown or the session has been idle too long.
    std::optional<RegistrationDraft> find(const std::string& id);
    // Replaces the draft; counts as activity.
    void save(const std::string& id, const RegistrationDraft& draft);
    void remove(const std::string& id);

private:
    Database& m_database;
};

}  // namespace halvex
