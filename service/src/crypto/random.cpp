/*
 * Draws random bytes from OpenSSL and writes bytes as hexadecimal; a failing generator throws
 * instead of returning weak or zeroed bytes.
 */
#include "crypto/random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace halvex {

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("the random generator failed");  // unrecoverable: no safe fallback exists
    return bytes;
}

std::string to_hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Reading as unsigned char keeps the shift within 0 to 15: 0xAF gives index 10, then 15,
    // written "af".
    for (unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0f]);
    }
    return hex;
}

std::string random_hex(std::size_t count) { return to_hex(random_bytes(count)); }

}  // namespace halvex
