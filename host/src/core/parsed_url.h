#pragma once
// http(s) URLs parsed by libcurl's own parser, so that the allow-list checks exactly the scheme,
// host and port that a transfer of the same handle connects to.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct ParsedUrl {
    CurlUrlHandle handle;
    std::string scheme;  // lower case
    std::string host;    // lower case, percent-decoded by the parser; IPv6 in brackets
    int port = 0;        // effective port: the explicit one or the scheme's default
};

// The URL's scheme in lower case (the text before the first ":"), or "" when it has none.
std::string url_scheme(std::string_view url);

// The whole URL as libcurl normalised it, or "" when it has none.
std::string url_text(CURLU* url);

// Parses an absolute http or https URL with a host; nothing for anything else.
std::optional<ParsedUrl> parse_http_url(std::string_view url);

}  // namespace halvex
