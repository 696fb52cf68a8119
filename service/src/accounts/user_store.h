/*
 * Pairs a plain copy of a user row with the store that loads and saves it. Lookups give an empty
 * optional for an absent user, whereas create and update_name report failure through Result.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "storage/database.h"

namespace halvex {

// Built by position in user_store.cpp, so reordering members would silently swap the strings.
struct User {
    std::string id;
    std::string email;
    std::string name;
    std::string password_hash;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

class UserStore {
public:
    explicit UserStore(Database& database) : m_database(database) {}

    // Fails with 409 user_already_exists when the id or e-mail address is taken.
    Result<User> create(const std::string& id, const std::string& email, const std::string& password_hash,
                        const std::string& name);
    std::optional<User> find_by_id(const std::string& id);
    std::optional<User> find_by_email(const std::string& email);
    Result<User> update_name(const std::string& id, const std::string& name);

private:
    std::optional<User> find_one(const std::string& sql, const std::string& key);

    // Borrowed, so the database must outlive the store.
    Database& m_database;
};

}  // namespace halvex
