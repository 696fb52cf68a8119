#include "secret_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include <re2/re2.h>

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

// Linear-time expressions: log records carry page and network text of any length.
struct Rule {
    std::unique_ptr<RE2> pattern;
    std::string replacement;
};

Rule rule(std::string_view pattern, std::string replacement, bool ignore_case) {
    RE2::Options options;
    options.set_case_sensitive(!ignore_case);
    // Byte by byte: a stray non-UTF-8 byte must not end a secret's match early.
    options.set_encoding(RE2::Options::EncodingLatin1);
    return {std::make_unique<RE2>(pattern, options), std::move(replacement)};
}

const std::vector<Rule>& rules() {
    static const std::vector<Rule> all = [] {
        const std::string masked(kRedacted);
        std::vector<Rule> list;
        // "Name: value" lines of secret headers, up to the end of the line.
        list.push_back(rule(
            R"re(\b(authorization|proxy-authorization|cookie|set-cookie|x-appwrite-jwt|x-appwrite-key|x-fallback-cookies)(\s*[:=]\s*)[^\r\n]*)re",
            R"(\1\2)" + masked, true));
        // JSON web tokens: three base64url parts, the first two starting with "eyJ".
        list.push_back(rule(R"re(eyJ[A-Za-z0-9_-]*\.eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]*)re", masked, false));
        list.push_back(rule(R"re(\b(bearer|basic)\s+[A-Za-z0-9._~+/=-]+)re", R"(\1 )" + masked, true));
        // "password": "..." and password=... in JSON or form text.
        list.push_back(rule(R"re(("(?:password|secret|token|jwt|apiKey|api_key)"\s*:\s*)"(?:[^"\\]|\\.)*")re",
                            R"(\1")" + masked + "\"", true));
        list.push_back(rule(R"re(\b(password|secret|token|jwt)=[^&\s]*)re", R"(\1=)" + masked, true));
        return list;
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
    for (const Rule& rule : rules()) RE2::GlobalReplace(&result, *rule.pattern, rule.replacement);
    return result;
}

}  // namespace halvex
