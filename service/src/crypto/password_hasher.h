#pragma once

#include <string>

namespace halvex {

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (salt and hash in base64). The iteration count is kept with each hash so it can be raised later.
class PasswordHasher {
public:
    static constexpr int default_iterations = 310000;

    static std::string hash(const std::string& password, int iterations = default_iterations);
    static bool verify(const std::string& password, const std::string& stored);
};

}  // namespace halvex
