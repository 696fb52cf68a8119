/*
 * Resolves a session secret or a JWT to a Caller, looking the session up each time. The JWT
 * carries the user and session ids that issue_jwt signed, and from_jwt reads them back once the
 * signer has verified it.
 */
#include "accounts/authenticator.h"

#include "core/json_body.h"

namespace halvex {

Result<Caller> Authenticator::from_session_secret(const std::string& user_id, const std::string& secret) const {
    auto session = m_sessions.find_by_secret(user_id, secret);
    if (!session) return unauthorized("User (role: guests) missing scope (account)");
    return Caller{session->user_id, session->id};
}

Result<Caller> Authenticator::from_jwt(const std::string& token) const {
    auto claims = m_signer.verify(token);
    if (!claims) return claims.error();
    std::string user_id = text_member(*claims, "userId");
    auto session = m_sessions.find_by_id(text_member(*claims, "sessionId"));
    // A removed or expired session is not found, which ends its tokens before their own lifetime
    // does.
    if (!session || session->user_id != user_id) return unauthorized("The JWT's session has ended.", "user_jwt_invalid");
    return Caller{user_id, session->id};
}

std::string Authenticator::issue_jwt(const Caller& caller) const {
    return m_signer.sign({{"userId", caller.user_id}, {"sessionId", caller.session_id}}, jwt_lifetime);
}

}  // namespace halvex
