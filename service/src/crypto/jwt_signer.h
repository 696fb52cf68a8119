#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "core/result.h"

namespace halvex {

// HS256 JSON Web Tokens signed with one per-install key.
class JwtSigner {
public:
    explicit JwtSigner(std::string key);

    // Signs `claims` with an "exp" claim `lifetime` from now.
    std::string sign(nlohmann::json claims, std::chrono::seconds lifetime) const;

    // The claims of a token whose signature matches and which has not expired.
    Result<nlohmann::json> verify(const std::string& token) const;

private:
    std::string m_key;
};

}  // namespace halvex
