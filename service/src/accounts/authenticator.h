#pragma once

#include <chrono>
#include <string>

#include "accounts/session_store.h"
#include "core/result.h"
#include "crypto/jwt_signer.h"

namespace halvex {

// Who is making a request: a user acting through one of their sessions.
struct Caller {
    std::string user_id;
    std::string session_id;
};

// Turns session credentials or a JWT into a Caller. A JWT is only good while its session lives, so
// signing out also ends the JWTs made from that session.
class Authenticator {
public:
    static constexpr std::chrono::minutes jwt_lifetime{15};

    Authenticator(SessionStore& sessions, const JwtSigner& signer) : m_sessions(sessions), m_signer(signer) {}

    Result<Caller> from_session_secret(const std::string& user_id, const std::string& secret) const;
    Result<Caller> from_jwt(const std::string& token) const;
    std::string issue_jwt(const Caller& caller) const;

private:
    SessionStore& m_sessions;
    const JwtSigner& m_signer;
};

}  // namespace halvex
