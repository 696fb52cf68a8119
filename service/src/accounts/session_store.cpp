/*
 * Keeps sessions in a database table that holds the SHA-256 of each secret, not the secret. create
 * hands the plain secret to its caller, and find_by_secret hashes what it is given to find the row
 * again. Both lookups skip expired rows, so an expired session looks the same as one that never
 * existed.
 */
#include "accounts/session_store.h"

#include "core/clock.h"
#include "crypto/digest.h"
#include "crypto/random.h"
#include "crypto/unique_id.h"

namespace halvex {

namespace {

constexpr std::size_t secret_bytes = 32;  // 256 bits
// read_session takes columns by position, so this order and its indices must change together.
const char* select_live = "SELECT id, user_id, ip, created_at, expires_at FROM sessions ";

std::optional<Session> read_session(Statement& query) {
    if (!query.step()) return std::nullopt;
    return Session{query.text(0), query.text(1), query.text(2), query.integer(3), query.integer(4)};
}

}  // namespace

NewSession SessionStore::create(const std::string& user_id, const std::string& ip) {
    std::int64_t now = now_ms();
    NewSession created{{unique_id(), user_id, ip, now, now + std::chrono::milliseconds(lifetime).count()},
                       random_hex(secret_bytes)};
    Connection connection = m_database.connect();
    connection.prepare("INSERT INTO sessions (id, user_id, secret_hash, ip, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)")
        .add(created.session.id).add(user_id).add(sha256_hex(created.secret)).add(ip).add(now)
        .add(created.session.expires_at)
        .run();
    return created;
}

std::optional<Session> SessionStore::find_by_secret(const std::string& user_id, const std::string& secret) {
    Connection connection = m_database.connect();
    // The comparison is strict: a session whose expires_at equals the current millisecond has
    // already ended.
    Statement query = connection.prepare(std::string(select_live) + "WHERE secret_hash = ? AND user_id = ? AND expires_at > ?");
    query.add(sha256_hex(secret)).add(user_id).add(now_ms());
    return read_session(query);
}

std::optional<Session> SessionStore::find_by_id(const std::string& session_id) {
    Connection connection = m_database.connect();
    Statement query = connection.prepare(std::string(select_live) + "WHERE id = ? AND expires_at > ?");
    query.add(session_id).add(now_ms());
    return read_session(query);
}

// Once the row is gone neither lookup finds the session. An unknown id deletes nothing.
void SessionStore::remove(const std::string& session_id) {
    Connection connection = m_database.connect();
    connection.prepare("DELETE FROM sessions WHERE id = ?").add(session_id).run();
}

}  // namespace halvex
