/*
 * Turns a URL text into a libcurl handle plus the scheme, host and port read back from that same
 * handle. The scheme is checked on the raw text first, then libcurl parses the whole, and url_part
 * copies each part out. A step that fails yields nothing rather than a half-filled result.
 */
#include "parsed_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace halvex {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    // libcurl allocates the string and leaves freeing it to the caller, hence the copy before
    // curl_free.
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

std::string url_scheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view scheme = url.substr(0, colon);
    // Reading scheme[0] relies on the check above that the colon is not the first character.
    const bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                       std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                       });
    return valid ? lower(std::string(scheme)) : std::string();
}

std::string url_text(CURLU* url) { return url_part(url, CURLUPART_URL).value_or(""); }

std::optional<ParsedUrl> parse_http_url(std::string_view url) {
    const std::string scheme = url_scheme(url);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    // c_str() would end at an embedded NUL, so libcurl would parse a shorter URL than the one
    // given.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    ParsedUrl parsed{CurlUrlHandle(curl_url()), {}, {}, 0};
    if (!parsed.handle || curl_url_set(parsed.handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto parsed_scheme = url_part(parsed.handle.get(), CURLUPART_SCHEME);
    const auto host = url_part(parsed.handle.get(), CURLUPART_HOST);
    const auto port = url_part(parsed.handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!parsed_scheme || !host || host->empty() || !port) return std::nullopt;
    parsed.scheme = lower(*parsed_scheme);
    parsed.host = lower(*host);
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), parsed.port);
    if (error != std::errc() || end != port->data() + port->size()) return std::nullopt;
    return parsed;
}

}  // namespace halvex
