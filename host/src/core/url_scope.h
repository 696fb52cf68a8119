#pragma once
// URL allow-list of the HTTP service.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {

// One admitted origin: every path, query and fragment below scheme://host[:port] is admitted.
struct ScopeEntry {
    std::string scheme;  // "https" or "http"
    std::string host;    // lower case
    int port = 0;        // 0: the scheme's default port
};

struct ParsedUrl;

class UrlScope {
public:
    UrlScope() = default;
    explicit UrlScope(std::vector<ScopeEntry> entries);

    // Entries of a deployment profile built from its service base URLs. A service on this machine
    // (a loopback host: the local and e2e profiles) is admitted with its exact scheme, host and port;
    // any other host as "https://" + host + "/**" on the default port.
    static UrlScope from_service_urls(const std::vector<std::string>& urls);
    // The allow-list of the deployment profile this program was built for.
    static UrlScope for_build_profile();

    void add_entry(ScopeEntry entry);
    const std::vector<ScopeEntry>& entries() const { return m_entries; }

    // True when `url` parses as http(s) with a host and matches an entry (host case-insensitive,
    // effective port equal, any user info, path, query and fragment).
    bool admits(std::string_view url) const;
    bool admits(const ParsedUrl& url) const;

private:
    std::vector<ScopeEntry> m_entries;
};

}  // namespace halvex
