#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

#include "http/connection_limits.h"

namespace halvex {

// The HTTP library's view of one request on a client connection: first the bytes the connection
// watcher already received, then the socket, with a deadline on every wait so a client that stops
// sending or reading cannot hold its worker thread for long.
class BufferedSocketStream final : public httplib::Stream {
public:
    BufferedSocketStream(int socket, std::string received, const ConnectionLimits& limits);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

    // Bytes handed to the library so far.
    std::size_t consumed() const { return m_consumed; }
    // Bytes received but not yet handed on: the start of the connection's next request.
    std::string take_unread() { return m_received.substr(m_offset); }

private:
    bool wait_for(short events, std::chrono::milliseconds longest) const;

    int m_socket;
    std::string m_received;
    std::size_t m_offset = 0;
    std::size_t m_consumed = 0;
    const ConnectionLimits& m_limits;
    std::chrono::steady_clock::time_point m_read_deadline;
};

}  // namespace halvex
