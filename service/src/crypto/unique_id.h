#pragma once

#include <string>

namespace halvex {

// A new id in the account server's format: hex seconds since the epoch (8), hex milliseconds padded
// to 5, then 7 random hex digits: 20 lower-case hex characters that sort by creation time.
std::string unique_id();

// Whether `id` may name a user or document: 1 to 36 of a-z A-Z 0-9 . - _, not starting with . - _.
bool is_valid_custom_id(const std::string& id);

}  // namespace halvex
