/*
 * Serves reads from the bytes received earlier until they run out, then from the socket, and sends
 * writes straight to the socket. Waiting goes through wait_for(), which turns a time limit into
 * poll() calls. Reads are bound by a limit per wait and by one deadline fixed at construction,
 * writes by a limit per wait only.
 */
#include "http/buffered_socket_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace halvex {

namespace {

using Clock = std::chrono::steady_clock;

// For an address that is neither IPv4 nor IPv6, ip becomes empty and port keeps its value.
void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

BufferedSocketStream::BufferedSocketStream(int socket, std::string received, const ConnectionLimits& limits)
    : m_socket(socket), m_received(std::move(received)), m_limits(limits),
      m_read_deadline(Clock::now() + limits.body_total_timeout) {}

bool BufferedSocketStream::wait_for(short events, std::chrono::milliseconds longest) const {
    pollfd polled{m_socket, events, 0};
    auto until = Clock::now() + longest;
    for (;;) {
        // Worked out again on each round, so an interrupting signal does not lengthen the wait.
        // Rounding up keeps poll() from giving up a fraction of a millisecond early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        int ready = ::poll(&polled, 1, static_cast<int>(left));
        // Also true when poll() reports an error or hang-up; the recv or send that follows brings
        // out which.
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool BufferedSocketStream::is_readable() const {
    if (m_offset < m_received.size()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_read_deadline - Clock::now());
    // With a 10 s limit per wait and 3 s left of the whole body's time, this waits 3 s. Once the
    // deadline has passed, left is negative and wait_for() returns false.
    return wait_for(POLLIN, std::min(m_limits.body_read_timeout, left));
}

bool BufferedSocketStream::is_writable() const { return wait_for(POLLOUT, m_limits.write_timeout); }

ssize_t BufferedSocketStream::read(char* ptr, size_t size) {
    if (size == 0) return 0;
    // Hands over what is buffered even if it is less than asked for, so a read never waits while
    // bytes are at hand.
    if (m_offset < m_received.size()) {
        std::size_t count = std::min(size, m_received.size() - m_offset);
        std::memcpy(ptr, m_received.data() + m_offset, count);
        m_offset += count;
        m_consumed += count;
        return static_cast<ssize_t>(count);
    }
    // -1 stands for a timeout or failure, while a 0 from recv means the client has finished
    // sending.
    if (!is_readable()) return -1;
    ssize_t got;
    do got = ::recv(m_socket, ptr, size, 0);
    while (got < 0 && errno == EINTR);
    if (got > 0) m_consumed += static_cast<std::size_t>(got);
    return got;
}

ssize_t BufferedSocketStream::write(const char* ptr, size_t size) {
    std::size_t sent_total = 0;
    while (sent_total < size) {
        if (!is_writable()) return -1;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. MSG_DONTWAIT leaves
        // the waiting to is_writable(), where the time limit applies.
        ssize_t sent = ::send(m_socket, ptr + sent_total, size - sent_total, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (sent <= 0) return -1;
        sent_total += static_cast<std::size_t>(sent);
    }
    return static_cast<ssize_t>(sent_total);
}

void BufferedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // On failure ip and port stay as the caller set them.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

void BufferedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

}  // namespace halvex
