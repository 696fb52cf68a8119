/*
 * Decides which network addresses and URL schemes an outbound connection may use. address_allowed
 * picks the check by address family, and IPv6 addresses that carry an IPv4 address are handed on
 * to the IPv4 check, so both notations get the same answer. scheme_allowed works earlier, on the
 * text of a URL, and relies on is_loopback_host, which parses literals and passes them to
 * is_loopback_address. No function here resolves names or keeps state.
 */
#include "integrations/address_policy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace halvex {

namespace {

struct Ipv4Block {
    // Held in host byte order with all bits after the prefix zero; in_block compares it with a
    // masked address, so a stray low bit would keep the block from ever matching.
    std::uint32_t network;
    int prefix;
};

// Blocks that are never public destinations (loopback is handled separately).
constexpr std::array<Ipv4Block, 13> non_public_ipv4 = {{
    {0x00000000, 8},   // "this" network
    {0x0A000000, 8},   // private
    {0x64400000, 10},  // shared address space (carrier NAT)
    {0xA9FE0000, 16},  // link-local, cloud metadata
    {0xAC100000, 12},  // private
    {0xC0000000, 24},  // protocol assignments
    {0xC0000200, 24},  // documentation
    {0xC0A80000, 16},  // private
    {0xC6120000, 15},  // benchmarking
    {0xC6336400, 24},  // documentation
    {0xCB007100, 24},  // documentation
    {0xE0000000, 4},   // multicast
    {0xF0000000, 4},   // reserved and broadcast
}};

bool in_block(std::uint32_t address, const Ipv4Block& block) {
    std::uint32_t mask = block.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - block.prefix);
    return (address & mask) == block.network;
}

bool ipv4_allowed(std::uint32_t address, bool allow_loopback) {
    if ((address >> 24) == 127) return allow_loopback;
    for (const Ipv4Block& block : non_public_ipv4)
        if (in_block(address, block)) return false;
    return true;
}

// Reads four bytes in network order into a host-order number on any machine: 127, 0, 0, 1 gives
// 0x7F000001.
std::uint32_t ipv4_at(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool ipv6_allowed(const std::uint8_t* bytes, bool allow_loopback) {
    static constexpr std::uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::uint8_t mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static constexpr std::uint8_t nat64_prefix[12] = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each flag starts true and is cleared by the first byte that differs. The two prefixes are
    // compared over 12 bytes only, because the last four hold the embedded IPv4 address.
    bool is_loopback = true, is_mapped = true, is_nat64 = true, is_unspecified = true;
    for (int index = 0; index < 16; ++index) {
        is_loopback = is_loopback && bytes[index] == loopback[index];
        is_unspecified = is_unspecified && bytes[index] == 0;
        if (index < 12) {
            is_mapped = is_mapped && bytes[index] == mapped_prefix[index];
            is_nat64 = is_nat64 && bytes[index] == nat64_prefix[index];
        }
    }
    // Has to come before the final range test, which would refuse ::1 even where loopback is
    // allowed.
    if (is_loopback) return allow_loopback;
    if (is_unspecified) return false;
    // IPv4 addresses written as IPv6 are judged as the IPv4 address they stand for.
    if (is_mapped || is_nat64) return ipv4_allowed(ipv4_at(bytes + 12), allow_loopback);
    if ((bytes[0] & 0xFE) == 0xFC) return false;                         // unique local
    if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return false;     // link-local
    if (bytes[0] == 0xFF) return false;                                  // multicast
    // Needs its own refusal because 2001:db8::/32 lies inside 2000::/3, which the last line
    // accepts.
    if (bytes[0] == 0x20 && bytes[1] == 0x01 && bytes[2] == 0x0D && bytes[3] == 0xB8) return false;  // documentation
    return (bytes[0] & 0xE0) == 0x20;                                    // global unicast 2000::/3
}

}  // namespace

bool is_loopback_address(const sockaddr* address) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    const std::uint8_t* bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    static constexpr std::uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::uint8_t mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(bytes, bytes + 16, loopback)) return true;
    return std::equal(bytes, bytes + 12, mapped_prefix) && bytes[12] == 127;
}

bool is_loopback_host(const std::string& host) {
    if (host == "localhost") return true;
    // inet_pton does not accept brackets, so "[::1]" is tried as "::1". No name lookup happens: a
    // host that is neither "localhost" nor a literal ends up as false.
    std::string literal = host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    if (inet_pton(AF_INET, literal.c_str(), &ipv4.sin_addr) == 1) return is_loopback_address(reinterpret_cast<const sockaddr*>(&ipv4));
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, literal.c_str(), &ipv6.sin6_addr) == 1) return is_loopback_address(reinterpret_cast<const sockaddr*>(&ipv6));
    return false;
}

bool address_allowed(const sockaddr* address, bool allow_loopback) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        // sin_addr is in network byte order, while the block table and the shift by 24 expect host
        // order.
        return ipv4_allowed(ntohl(ipv4->sin_addr.s_addr), allow_loopback);
    }
    if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        return ipv6_allowed(ipv6->sin6_addr.s6_addr, allow_loopback);
    }
    return false;
}

// The comparison is exact, so the scheme must arrive in lower case. For https the host is not
// examined here.
bool scheme_allowed(const std::string& scheme, const std::string& host, bool allow_loopback) {
    if (scheme == "https") return true;
    return scheme == "http" && allow_loopback && is_loopback_host(host);
}

}  // namespace halvex
