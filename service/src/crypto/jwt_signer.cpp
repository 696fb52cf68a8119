/*
 * Issues and checks compact tokens of the form header.payload.signature. sign and verify compute
 * the HMAC over the same text, the encoded header and payload with the dot between them. verify
 * checks the signature before it decodes the payload, so claims are parsed only from text signed
 * with this key.
 */
#include "crypto/jwt_signer.h"

#include "core/clock.h"
#include "crypto/base64.h"
#include "crypto/digest.h"

namespace halvex {

namespace {

const std::string encoded_header = base64url_encode(R"({"typ":"JWT","alg":"HS256"})");

Error invalid_token(const char* why) { return unauthorized(why, "user_jwt_invalid"); }

}  // namespace

JwtSigner::JwtSigner(std::string key) : m_key(std::move(key)) {}

std::string JwtSigner::sign(nlohmann::json claims, std::chrono::seconds lifetime) const {
    // Whole seconds since the epoch; an "exp" already in the claims is overwritten.
    claims["exp"] = now_ms() / 1000 + lifetime.count();
    std::string signing_input = encoded_header + "." + base64url_encode(claims.dump());
    return signing_input + "." + base64url_encode(hmac_sha256(m_key, signing_input));
}

Result<nlohmann::json> JwtSigner::verify(const std::string& token) const {
    std::size_t first_dot = token.find('.');
    std::size_t last_dot = token.rfind('.');
    if (first_dot == std::string::npos || first_dot == last_dot) return invalid_token("The JWT is malformed.");
    // The header must match our own encoding byte for byte, so a token naming another algorithm,
    // or the same fields in another order, is refused.
    if (token.compare(0, first_dot, encoded_header) != 0) return invalid_token("The JWT header is not accepted.");
    std::string signing_input = token.substr(0, last_dot);
    auto signature = base64url_decode(token.substr(last_dot + 1));
    if (!signature || !constant_time_equal(*signature, hmac_sha256(m_key, signing_input)))
        return invalid_token("The JWT signature is invalid.");
    auto payload = base64url_decode(token.substr(first_dot + 1, last_dot - first_dot - 1));
    if (!payload) return invalid_token("The JWT is malformed.");
    nlohmann::json claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer())
        return invalid_token("The JWT is malformed.");
    // The lifetime ends at the start of the "exp" second: a token with exp 1000 is already refused
    // at 1000.
    if (claims["exp"].get<std::int64_t>() <= now_ms() / 1000) return invalid_token("The JWT has expired.");
    return claims;
}

}  // namespace halvex
