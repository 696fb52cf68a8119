/*
 * Reads and writes user rows through a connection opened for each call. Lookups share find_one,
 * which turns a row into a User by column position. A taken id or e-mail and a missing user come
 * back as error results, while other database errors are thrown to the caller.
 */
#include "accounts/user_store.h"

#include "core/clock.h"
#include "storage/database_error.h"

namespace halvex {

namespace {
// The column order must match the indexes read in find_one. The trailing space lets a WHERE clause
// be appended directly.
const char* select_columns = "SELECT id, email, name, password_hash, created_at, updated_at FROM users ";
}

Result<User> UserStore::create(const std::string& id, const std::string& email, const std::string& password_hash,
                               const std::string& name) {
    // The struct takes name before password_hash, the reverse of this method's parameters.
    User user{id, email, name, password_hash, now_ms(), 0};
    user.updated_at = user.created_at;
    Connection connection = m_database.connect();
    try {
        connection
            .prepare("INSERT INTO users (id, email, name, password_hash, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)")
            .add(user.id).add(user.email).add(user.name).add(user.password_hash).add(user.created_at).add(user.updated_at)
            .run();
    } catch (const DatabaseError& error) {
        // Only a uniqueness clash is an expected outcome; anything else propagates.
        if (!error.is_unique_violation()) throw;
        return conflict("A user with the same id, email, or phone already exists in this project.", "user_already_exists");
    }
    return user;
}

std::optional<User> UserStore::find_one(const std::string& sql, const std::string& key) {
    Connection connection = m_database.connect();
    Statement query = connection.prepare(select_columns + sql);
    query.add(key);
    if (!query.step()) return std::nullopt;
    return User{query.text(0), query.text(1), query.text(2), query.text(3), query.integer(4), query.integer(5)};
}

std::optional<User> UserStore::find_by_id(const std::string& id) { return find_one("WHERE id = ?", id); }

std::optional<User> UserStore::find_by_email(const std::string& email) { return find_one("WHERE email = ?", email); }

Result<User> UserStore::update_name(const std::string& id, const std::string& name) {
    {
        Connection connection = m_database.connect();
        connection.prepare("UPDATE users SET name = ?, updated_at = ? WHERE id = ?").add(name).add(now_ms()).add(id).run();
    }
    // An UPDATE that matches no row is not an error in SQL, so this read is what reveals an
    // unknown id.
    auto user = find_by_id(id);
    if (!user) return not_found("User with the requested ID could not be found.", "user_not_found");
    return *user;
}

}  // namespace halvex
