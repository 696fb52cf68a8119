#pragma once

#include <sys/socket.h>

#include <string>

namespace halvex {

// Whether an integration fetch may connect to this address. Public unicast addresses always may;
// loopback addresses only where the deployment allows them; private, link-local, shared, multicast,
// reserved and unspecified addresses never, so that a configured URL cannot reach the service's own
// network (the check runs on the resolved address of every connection, so DNS cannot bypass it).
bool address_allowed(const sockaddr* address, bool allow_loopback);

// Whether a URL's scheme and host may be fetched at all: https always, http only to a loopback host
// where loopback is allowed. `host` is curl's host part (IPv6 with or without brackets). A plain http
// connection must then also reach a loopback address (`is_loopback_address` on the resolved address).
bool scheme_allowed(const std::string& scheme, const std::string& host, bool allow_loopback);

// Whether a host names this machine: "localhost", or an address literal in 127.0.0.0/8 or ::1 (also
// written as an IPv4-mapped address). A name that merely starts like one ("127.example.com") does not.
bool is_loopback_host(const std::string& host);

// Whether a resolved address is a loopback address (127.0.0.0/8, ::1, ::ffff:127.0.0.0/104).
bool is_loopback_address(const sockaddr* address);

}  // namespace halvex
