#pragma once

#include <cstddef>
#include <string>

namespace halvex {

// Cryptographically strong random bytes from OpenSSL's generator.
std::string random_bytes(std::size_t count);

// `count` random bytes written as lower-case hexadecimal (2 characters per byte).
std::string random_hex(std::size_t count);

std::string to_hex(const std::string& bytes);

}  // namespace halvex
