/*
 * Cleans the title byte by byte, then cuts it to length, then trims its end. The trim comes last
 * because the cut itself can leave a space or dot there.
 */
#include "print_file_name.h"

#include "app_config.h"

#include <string_view>

namespace halvex {
namespace {

constexpr std::size_t kMaxFileNameBytes = 80;
constexpr std::string_view kRefused = "/\\:*?\"<>|";

bool is_separator(unsigned char byte) { return byte <= 0x20 || byte == 0x7f || kRefused.find(static_cast<char>(byte)) != std::string_view::npos; }

}  // namespace

std::string print_file_name(const std::string& title) {
    std::string name;
    bool pending_space = false;
    for (const char c : title) {
        if (is_separator(static_cast<unsigned char>(c))) {
            // The space is written only when another kept byte follows, so "a: /b" becomes "a b"
            // and leading separators vanish.
            pending_space = !name.empty();
            continue;
        }
        if (pending_space) name += ' ';
        pending_space = false;
        name += c;
    }
    if (name.size() > kMaxFileNameBytes) {
        // A three-byte character at bytes 79 to 81 moves the cut from 80 back to 79.
        std::size_t cut = kMaxFileNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return name.empty() ? std::string(app_config::kMainWindowTitle) : name;
}

}  // namespace halvex
