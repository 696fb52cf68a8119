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
// where loopback is allowed. `host` is curl's host part (IPv6 without brackets).
bool scheme_allowed(const std::string& scheme, const std::string& host, bool allow_loopback);

}  // namespace halvex
