/*
 * Wraps OpenSSL's one-shot SHA-256 and HMAC calls for byte strings held in std::string, along with
 * a comparison for secrets. sha256_hex returns 64 hex characters, while hmac_sha256 returns the 32
 * raw bytes, which need encoding before they go into text.
 */
#include "crypto/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "crypto/random.h"

namespace halvex {

std::string sha256_hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return to_hex(std::string(reinterpret_cast<char*>(digest), length));
}

std::string hmac_sha256(const std::string& key, const std::string& data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    return std::string(reinterpret_cast<char*>(mac), length);
}

bool constant_time_equal(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp reads the same count from both buffers, so the sizes must match first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace halvex
