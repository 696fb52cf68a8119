/*
 * Turns passwords into self-describing strings and checks passwords against them. hash draws a new
 * salt per call, so the same password gives a different string each time. verify therefore cannot
 * compare strings; it derives the key again with the stored salt and iteration count and compares
 * the results.
 */
#include "crypto/password_hasher.h"

#include <openssl/evp.h>

#include <sstream>
#include <vector>

#include "crypto/base64.h"
#include "crypto/digest.h"
#include "crypto/random.h"

namespace halvex {

namespace {

constexpr const char* scheme = "pbkdf2-sha256";
constexpr std::size_t salt_bytes = 16;
constexpr std::size_t key_bytes = 32;

std::string derive(const std::string& password, const std::string& salt, int iterations) {
    std::string key(key_bytes, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                      EVP_sha256(), static_cast<int>(key.size()), reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

}  // namespace

std::string PasswordHasher::hash(const std::string& password, int iterations) {
    std::string salt = random_bytes(salt_bytes);
    return std::string(scheme) + "$" + std::to_string(iterations) + "$" + base64_encode(salt) + "$" +
           base64_encode(derive(password, salt, iterations));
}

bool PasswordHasher::verify(const std::string& password, const std::string& stored) {
    std::vector<std::string> parts = split(stored, '$');
    // Base64 contains no '$', so a well-formed entry splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != scheme) return false;
    int iterations = 0;
    // std::stoi throws both for text without a leading number and for one too large for int;
    // either way the stored entry counts as no match.
    try {
        iterations = std::stoi(parts[1]);
    } catch (const std::exception&) {
        return false;
    }
    auto salt = base64_decode(parts[2]);
    auto expected = base64_decode(parts[3]);
    if (iterations <= 0 || !salt || !expected) return false;
    // Uses the stored count, not default_iterations, so raising the default leaves older hashes
    // verifiable.
    return constant_time_equal(derive(password, *salt, iterations), *expected);
}

}  // namespace halvex
