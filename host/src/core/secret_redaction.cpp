#include "secret_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

namespace halvex {
namespace {

bool equals_ignore_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr std::array<std::string_view, 7> kSecretHeaders = {
    "authorization", "proxy-authorization", "cookie",           "set-cookie",
    "x-appwrite-jwt", "x-appwrite-key",     "x-fallback-cookies",
};

struct Rule {
    std::regex pattern;
    std::string replacement;
};

const std::vector<Rule>& rules() {
    static const std::vector<Rule> all = [] {
        const auto icase = std::regex::ECMAScript | std::regex::icase;
        const std::string masked(kRedacted);
        return std::vector<Rule>{
            // "Name: value" lines of secret headers, up to the end of the line.
            {std::regex(R"re(\b(authorization|proxy-authorization|cookie|set-cookie|x-appwrite-jwt|x-appwrite-key|x-fallback-cookies)(\s*[:=]\s*)[^\r\n]*)re",
                        icase),
             "$1$2" + masked},
            // JSON web tokens: three base64url parts, the first two starting with "eyJ".
            {std::regex(R"re(eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]*)re"), masked},
            {std::regex(R"re(\b(bearer|basic)\s+[A-Za-z0-9._~+/=-]+)re", icase), "$1 " + masked},
            // "password": "..." and password=... in JSON or form text.
            {std::regex(R"re(("(?:password|secret|token|jwt|apiKey|api_key)"\s*:\s*)"(?:[^"\\]|\\.)*")re", icase),
             "$1\"" + masked + "\""},
            {std::regex(R"re(\b(password|secret|token|jwt)=[^&\s]*)re", icase), "$1=" + masked},
        };
    }();
    return all;
}

}  // namespace

bool is_secret_header(std::string_view name) {
    return std::any_of(kSecretHeaders.begin(), kSecretHeaders.end(),
                       [&](std::string_view secret) { return equals_ignore_case(name, secret); });
}

std::string loggable_header_value(std::string_view name, std::string_view value) {
    return is_secret_header(name) ? std::string(kRedacted) : redact_secrets(value);
}

std::string loggable_body(std::size_t size) { return "<" + std::to_string(size) + " bytes>"; }

std::string redact_secrets(std::string_view text) {
    std::string result(text);
    for (const Rule& rule : rules()) result = std::regex_replace(result, rule.pattern, rule.replacement);
    return result;
}

}  // namespace halvex
