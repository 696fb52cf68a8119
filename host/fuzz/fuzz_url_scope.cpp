// Feeds arbitrary URLs to the allow-list: anything admitted must parse to an admitted origin.

#include "parsed_url.h"
#include "url_scope.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the scope is built once and reused for every input of the run.
    static const halvex::UrlScope scope = halvex::UrlScope::from_service_urls(
        {"https://api.example.com/api", "https://appwrite.example.com/v1", "https://portal.example.com"});
    const std::string url(reinterpret_cast<const char*>(data), size);
    // A refusal is a valid answer for any input; only admitted URLs are checked further.
    if (!scope.admits(url)) return 0;
    const std::optional<halvex::ParsedUrl> parsed = halvex::parse_http_url(url);
    // The service URLs are https and name no port, so an admitted URL must parse to the https
    // default, 443.
    if (!parsed || parsed->scheme != "https" || parsed->port != 443) std::abort();
    if (parsed->host != "api.example.com" && parsed->host != "appwrite.example.com" &&
        parsed->host != "portal.example.com") {
        std::abort();
    }
    return 0;
}
