/*
 * Keeps registration drafts in a table under the hash of their session id. create returns the
 * plain id, and the other methods hash it again to find the row, so a lost id cannot be recovered
 * from the table. create and save set last_active_at, while find only reads it: looking up a
 * session does not extend its life.
 */
#include "onboarding/registration_sessions.h"

#include "core/clock.h"
#include "crypto/digest.h"
#include "crypto/random.h"

namespace halvex {

namespace {

// Thirty minutes are 1,800,000 ms, so at 10,000,000 the cutoff is 8,200,000. A session last active
// at exactly that moment is expired for both create and find.
std::int64_t idle_cutoff() { return now_ms() - std::chrono::milliseconds(RegistrationSessions::idle_lifetime).count(); }

}  // namespace

std::string RegistrationSessions::create(const RegistrationDraft& draft) {
    std::string id = random_hex(16);
    std::int64_t now = now_ms();
    Connection connection = m_database.connect();
    connection.prepare("DELETE FROM registration_sessions WHERE last_active_at <= ?").add(idle_cutoff()).run();
    connection
        .prepare("INSERT INTO registration_sessions (id_hash, step, name, company, email, created_at, last_active_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .add(sha256_hex(id)).add(draft.step).add(draft.name).add(draft.company).add(draft.email).add(now).add(now)
        .run();
    return id;
}

std::optional<RegistrationDraft> RegistrationSessions::find(const std::string& id) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare(
        "SELECT step, name, company, email FROM registration_sessions WHERE id_hash = ? AND last_active_at > ?");
    // Expired rows stay in the table until the next create, so the age has to be tested here as
    // well.
    row.add(sha256_hex(id)).add(idle_cutoff());
    if (!row.step()) return std::nullopt;
    // The column order in the SELECT must match the field order of RegistrationDraft.
    return RegistrationDraft{row.text(0), row.text(1), row.text(2), row.text(3)};
}

void RegistrationSessions::save(const std::string& id, const RegistrationDraft& draft) {
    Connection connection = m_database.connect();
    // An id without a row updates nothing; no session is created here.
    connection
        .prepare("UPDATE registration_sessions SET step = ?, name = ?, company = ?, email = ?, last_active_at = ? "
                 "WHERE id_hash = ?")
        .add(draft.step).add(draft.name).add(draft.company).add(draft.email).add(now_ms()).add(sha256_hex(id))
        .run();
}

void RegistrationSessions::remove(const std::string& id) {
    Connection connection = m_database.connect();
    connection.prepare("DELETE FROM registration_sessions WHERE id_hash = ?").add(sha256_hex(id)).run();
}

}  // namespace halvex
