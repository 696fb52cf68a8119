/*
 * Makes new ids from the clock and random digits, and checks ids chosen by callers.
 */
#include "crypto/unique_id.h"

#include <cctype>
#include <cstdio>

#include "core/clock.h"
#include "crypto/random.h"

namespace halvex {

std::string unique_id() {
    std::int64_t ms = now_ms();
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08llx%05llx", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    // Four random bytes give eight hex digits, of which seven are kept, for 8 + 5 + 7 = 20
    // characters.
    return std::string(prefix) + random_hex(4).substr(0, 7);
}

bool is_valid_custom_id(const std::string& id) {
    if (id.empty() || id.size() > 36) return false;
    if (id[0] == '.' || id[0] == '-' || id[0] == '_') return false;
    // std::isalnum is undefined for negative values, hence the unsigned char.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

}  // namespace halvex
