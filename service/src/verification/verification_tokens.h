#pragma once

#include <chrono>
#include <string>

#include "core/result.h"
#include "crypto/jwt_signer.h"
#include "storage/database.h"

namespace halvex {

// Tokens of the service's own human-verification checkbox: signed with a key derived from the install
// key, bound to the deployment's site key, valid for two minutes and redeemable once. Redeemed token
// ids are kept in the database until they expire, so a restart does not make a token usable again.
class VerificationTokens {
public:
    static constexpr std::chrono::minutes lifetime{2};

    VerificationTokens(Database& database, const std::string& install_key, std::string site_key);

    // A new token for a checkbox rendered with `site_key`; 400 when that is not the deployment's key.
    Result<std::string> issue(const std::string& site_key) const;
    // Accepts a token this service issued that has not expired and was never redeemed, and marks it
    // redeemed. Fails with 400 and a text that tells the user to pass the check again.
    Status redeem(const std::string& token);

private:
    Database& m_database;
    JwtSigner m_signer;
    std::string m_site_key;
};

}  // namespace halvex
