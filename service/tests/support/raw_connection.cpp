/*
 * Wraps a blocking IPv4 socket to the loopback address and adds helpers that build a request and
 * pick a response apart as plain text. The usual path is raw_request(), send(), a bounded read,
 * then status_of() and body_of() on what arrived.
 */
#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace halvex::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

RawConnection::RawConnection(int port) {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to the service");
}

RawConnection::~RawConnection() {
    if (m_socket >= 0) ::close(m_socket);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error return instead of a SIGPIPE that would end the test
        // process.
        ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::read_until(std::string_view marker, std::chrono::milliseconds longest) {
    std::string received;
    auto deadline = Clock::now() + longest;
    // An empty marker would be found in any string at once, so it is tested first and means
    // reading to the end.
    while (marker.empty() || received.find(marker) == std::string::npos) {
        // The remaining time is worked out anew each round, so `longest` bounds the whole call and
        // not each wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd polled{m_socket, POLLIN, 0};
        if (left <= 0 || ::poll(&polled, 1, static_cast<int>(left)) <= 0) break;
        char buffer[16384];
        ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_closed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string RawConnection::read_to_end(std::chrono::milliseconds longest) { return read_until("", longest); }

bool RawConnection::open_and_silent() {
    pollfd polled{m_socket, POLLIN, 0};
    // A zero timeout only looks: pending data and a close by the peer both make poll() return 1.
    return ::poll(&polled, 1, 0) == 0;
}

void RawConnection::abort() {
    // Lingering switched on with zero seconds makes close() drop the connection with a reset
    // instead of the normal shutdown.
    linger reset{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(m_socket);
    // Keeps the destructor from closing a descriptor number that may belong to something else by
    // then.
    m_socket = -1;
}

std::string raw_request(const std::string& method, const std::string& target, const std::vector<std::string>& header_lines,
                        const std::string& body, bool length) {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& line : header_lines) request += line + "\r\n";
    if (length) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

int status_of(const std::string& response) {
    // "HTTP/1.1 " takes 9 characters and the code 3 more, so 12 is the shortest text with a full
    // code: "HTTP/1.1 404" gives 404.
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
    return std::stoi(response.substr(9, 3));
}

std::string body_of(const std::string& response) {
    std::size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace halvex::test
