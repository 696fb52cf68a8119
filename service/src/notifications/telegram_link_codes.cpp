/*
 * Derives a user's start code from a keyed hash and finds the user a code belongs to. code_for
 * recomputes the code on each call and stores its hash only when the user has no row yet. user_of
 * hashes what it receives and looks for that row, so a code resolves only after code_for has run
 * for its user.
 */
#include "notifications/telegram_link_codes.h"

#include "core/clock.h"
#include "crypto/base64.h"
#include "crypto/digest.h"

namespace halvex {

namespace {

// Mixed into m_key: changing this text changes every code, and hashes already stored stop
// matching.
constexpr const char* code_purpose = "halvex telegram start link codes";
constexpr std::size_t code_length = 32;

}  // namespace

TelegramLinkCodes::TelegramLinkCodes(Database& database, const std::string& install_key)
    : m_database(database), m_key(hmac_sha256(install_key, code_purpose)) {}

std::string TelegramLinkCodes::code_for(const std::string& user_id) {
    std::string code = base64url_encode(hmac_sha256(m_key, user_id)).substr(0, code_length);
    Connection connection = m_database.connect();
    Statement known = connection.prepare("SELECT 1 FROM telegram_link_codes WHERE user_id = ?");
    known.add(user_id);
    if (!known.step())
        connection.prepare("INSERT OR IGNORE INTO telegram_link_codes (code_hash, user_id, created_at) VALUES (?, ?, ?)")
            .add(sha256_hex(code)).add(user_id).add(now_ms())
            .run();
    return code;
}

std::optional<std::string> TelegramLinkCodes::user_of(const std::string& code) {
    Connection connection = m_database.connect();
    Statement owner = connection.prepare("SELECT user_id FROM telegram_link_codes WHERE code_hash = ?");
    owner.add(sha256_hex(code));
    if (!owner.step()) return std::nullopt;
    return owner.text(0);
}

}  // namespace halvex
