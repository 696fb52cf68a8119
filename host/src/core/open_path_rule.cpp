#include "open_path_rule.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace halvex {
namespace {

// A Unicode word character: letters, marks, decimal digits, connector punctuation and the two
// joiners; RE2's own `\w` is ASCII only.
constexpr std::string_view kUnicodeWord = R"([\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D}])";

std::string linear_time_expression() {
    std::string expression(kOpenPathPattern);
    for (std::size_t at = expression.find(R"(\w)"); at != std::string::npos; at = expression.find(R"(\w)", at)) {
        expression.replace(at, 2, kUnicodeWord);
        at += kUnicodeWord.size();
    }
    return expression;
}

const RE2& open_path_expression() {
    static const RE2 expression(linear_time_expression());
    return expression;
}

// The only query fields a mail handler may take from a link: anything else ("attach", "file",
// "x-attachment") can make a mail client read local files.
constexpr std::array<std::string_view, 4> kMailtoFields = {"subject", "body", "cc", "bcc"};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// A query field name as a mail client reads it: percent-decoded, in lower case.
std::string decoded_field_name(std::string_view name) {
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const int high = name[i] == '%' && i + 2 < name.size() ? hex_value(name[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(name[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += name[i];
        }
    }
    std::transform(decoded.begin(), decoded.end(), decoded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return decoded;
}

bool mailto_query_is_allowed(std::string_view path) {
    const std::size_t query_start = path.find('?');
    if (query_start == std::string_view::npos) return true;
    std::string_view query = path.substr(query_start + 1);
    query = query.substr(0, query.find('#'));
    while (true) {
        const std::size_t end = query.find('&');
        const std::string_view field = query.substr(0, end);
        const std::string name = decoded_field_name(field.substr(0, field.find('=')));
        const bool allowed = field.empty() ||
                             std::find(kMailtoFields.begin(), kMailtoFields.end(), name) != kMailtoFields.end();
        if (!allowed) return false;
        if (end == std::string_view::npos) return true;
        query.remove_prefix(end + 1);
    }
}

}  // namespace

std::optional<std::string> open_path_refusal(std::string_view path) {
    if (!RE2::PartialMatch(path, open_path_expression())) {
        return "Scoped command argument at position 0 was found, but failed regex validation " +
               std::string(kOpenPathPattern);
    }
    if (path.substr(0, 7) == "mailto:" && !mailto_query_is_allowed(path)) {
        return "mailto links may carry only the subject, body, cc and bcc fields";
    }
    return std::nullopt;
}

}  // namespace halvex
