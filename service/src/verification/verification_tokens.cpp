/*
 * Issues signed, short-lived verification tokens and lets each be redeemed once. issue only signs
 * and stores nothing; redeem checks signature and claims, then records the token's id in the
 * database, which is what makes a second use fail.
 */
#include "verification/verification_tokens.h"

#include "core/clock.h"
#include "crypto/digest.h"
#include "crypto/random.h"
#include "storage/database_error.h"

namespace halvex {

namespace {

// Used both to derive the signing key and as a claim, so changing it invalidates the tokens still
// in use.
constexpr const char* token_purpose = "human-verification";

// Keeps these tokens apart from the JWTs of sessions, which the install key signs directly.
std::string derived_key(const std::string& install_key) { return hmac_sha256(install_key, token_purpose); }

Error check_again(const std::string& why) { return bad_request(why + " Please complete the human verification again."); }

}  // namespace

VerificationTokens::VerificationTokens(Database& database, const std::string& install_key, std::string site_key)
    : m_database(database), m_signer(derived_key(install_key)), m_site_key(std::move(site_key)) {}

Result<std::string> VerificationTokens::issue(const std::string& site_key) const {
    // The test for an empty key matters: without it, a deployment with no site key would issue
    // tokens to requests that send an empty one.
    if (m_site_key.empty() || site_key != m_site_key) return bad_request("Invalid site key.");
    nlohmann::json claims = {{"purpose", token_purpose}, {"siteKey", site_key}, {"jti", random_hex(16)}};
    return m_signer.sign(std::move(claims), lifetime);
}

Status VerificationTokens::redeem(const std::string& token) {
    auto claims = m_signer.verify(token);
    // A missing claim reads as null through operator[] and therefore fails these comparisons. The
    // "jti" check protects the string conversion further down.
    if (!claims || (*claims)["purpose"] != token_purpose || (*claims)["siteKey"] != m_site_key || !(*claims)["jti"].is_string())
        return check_again("The human verification has expired or is not valid.");

    Connection connection = m_database.connect();
    // Converted to seconds because "exp", stored as expires_at, is in seconds in a JWT.
    std::int64_t now_seconds = now_ms() / 1000;
    // Clears ids whose tokens have expired, which keeps the table from growing without end.
    connection.prepare("DELETE FROM redeemed_verification_tokens WHERE expires_at <= ?").add(now_seconds).run();
    try {
        // The insert is itself the test for reuse. Of two simultaneous requests with one token,
        // the unique id lets a single one succeed, where a lookup before the insert would leave a
        // gap between them.
        connection.prepare("INSERT INTO redeemed_verification_tokens (id, expires_at) VALUES (?, ?)")
            .add((*claims)["jti"].get<std::string>())
            .add((*claims)["exp"].get<std::int64_t>())
            .run();
    } catch (const DatabaseError& error) {
        // Other database failures are passed on, so an outage is not reported to the user as a
        // used token.
        if (!error.is_unique_violation()) throw;
        return check_again("This human verification was already used.");
    }
    return success();
}

}  // namespace halvex
