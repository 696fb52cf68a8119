#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace halvex {

// Bounds on what one client connection may cost the service.
struct ConnectionLimits {
    std::size_t max_header_bytes = 64 * 1024;                // request line and headers together: 431 beyond
    std::size_t max_body_bytes = 25 * 1024 * 1024;           // one request's body: 413 beyond, as soon as it is declared
    std::size_t max_waiting_body_bytes = 256 * 1024 * 1024;  // bodies being collected, all connections together
    std::chrono::milliseconds header_timeout{10'000};        // a new connection's first request, complete headers
    std::chrono::milliseconds idle_timeout{5'000};           // a kept-alive connection waiting for its next request
    std::chrono::milliseconds body_read_timeout{10'000};     // longest wait for the next piece of a body: 408 beyond
    std::chrono::milliseconds body_total_timeout{120'000};   // a whole body, however it trickles in: 408 beyond
    std::chrono::milliseconds write_timeout{10'000};         // longest wait for a client to take more of a response
    std::size_t max_requests_per_connection = 100;
    std::size_t max_open_connections = 512;
};

// One accepted client connection between requests: its socket, the bytes already received of its next
// request, and how many requests it has been served.
struct ClientConnection {
    int socket = -1;
    std::string received;
    std::size_t requests_served = 0;
};

}  // namespace halvex
