#pragma once

#include <string>

namespace halvex {

std::string sha256_hex(const std::string& data);
std::string hmac_sha256(const std::string& key, const std::string& data);

// Compares without an early exit so that timing tells nothing about where two secrets differ.
bool constant_time_equal(const std::string& a, const std::string& b);

}  // namespace halvex
