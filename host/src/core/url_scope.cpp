/*
 * Decides whether a URL belongs to one of a list of admitted origins. Service URLs are parsed and
 * reduced to scheme, host and port, and add_entry completes and deduplicates them. A candidate URL
 * goes through the same parser, so plain equality of the three parts is enough to match. An empty
 * list admits nothing.
 */
#include "url_scope.h"

#include "deployment_profile.h"
#include "parsed_url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace halvex {
namespace {

constexpr int kHttpsPort = 443;

// Host names as ParsedUrl normalises them: "localhost", an IPv4 literal in 127.0.0.0/8, or the IPv6
// literal ::1 in brackets. Names that merely start with "127." are ordinary names.
bool is_loopback_host(const std::string& host) {
    if (host == "localhost") return true;
    in_addr ipv4{};
    if (inet_pton(AF_INET, host.c_str(), &ipv4) == 1) return (ntohl(ipv4.s_addr) >> 24) == 127;
    in6_addr ipv6{};
    if (host.size() > 2 && host.front() == '[' && host.back() == ']' &&
        inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &ipv6) == 1) {
        return std::memcmp(&ipv6, &in6addr_loopback, sizeof ipv6) == 0;
    }
    return false;
}

}  // namespace

UrlScope::UrlScope(std::vector<ScopeEntry> entries) : m_entries(std::move(entries)) {}

UrlScope UrlScope::from_service_urls(const std::vector<std::string>& urls) {
    UrlScope scope;
    for (const std::string& url : urls) {
        const std::optional<ParsedUrl> parsed = parse_http_url(url);
        if (!parsed) continue;
        if (is_loopback_host(parsed->host)) {
            scope.add_entry({parsed->scheme, parsed->host, parsed->port});
        } else {
            // The scheme and port of the configured URL are dropped here: a remote http URL on
            // port 8080 is still entered as https on 443.
            scope.add_entry({"https", parsed->host, kHttpsPort});
        }
    }
    return scope;
}

UrlScope UrlScope::for_build_profile() {
    return from_service_urls({std::string(deployment_profile::kApiUrl), std::string(deployment_profile::kAppwriteEndpoint),
                              std::string(deployment_profile::kPortalUrl)});
}

void UrlScope::add_entry(ScopeEntry entry) {
    // The port is resolved before the comparison, so an https entry with port 0 and one with port
    // 443 count as duplicates.
    if (entry.port == 0) entry.port = entry.scheme == "https" ? kHttpsPort : 80;
    for (const ScopeEntry& existing : m_entries) {
        if (existing.scheme == entry.scheme && existing.host == entry.host && existing.port == entry.port) return;
    }
    m_entries.push_back(std::move(entry));
}

bool UrlScope::admits(std::string_view url) const {
    const std::optional<ParsedUrl> parsed = parse_http_url(url);
    // A URL that does not parse is refused.
    return parsed && admits(*parsed);
}

bool UrlScope::admits(const ParsedUrl& url) const {
    for (const ScopeEntry& entry : m_entries) {
        if (entry.scheme == url.scheme && entry.host == url.host && entry.port == url.port) return true;
    }
    return false;
}

}  // namespace halvex
