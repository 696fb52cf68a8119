#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex::test {

// One TCP connection to the service under test that sends exactly the bytes it is given, for requests
// no well-behaved client would make. Every wait has an upper bound; none is a fixed pause.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept
        : m_socket(std::exchange(other.m_socket, -1)), m_closed(other.m_closed) {}
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(std::string_view bytes);
    // What arrives until the service closes the connection (or `longest` passes).
    std::string read_to_end(std::chrono::milliseconds longest = std::chrono::seconds(30));
    // What arrives until `marker` has been seen (or the connection ends, or `longest` passes).
    std::string read_until(std::string_view marker, std::chrono::milliseconds longest = std::chrono::seconds(30));
    // True while the service keeps the connection open without having sent anything.
    bool open_and_silent();
    // True once a read found the connection closed by the service.
    bool closed_by_service() const { return m_closed; }
    // Leaves at once with a reset, as a client that vanishes does.
    void abort();

private:
    int m_socket = -1;
    bool m_closed = false;
};

// A request as raw bytes: the request line, the given header lines, a Host and, when `length` is set,
// the body's Content-Length.
std::string raw_request(const std::string& method, const std::string& target, const std::vector<std::string>& header_lines,
                        const std::string& body = "", bool length = true);
// The status code of a raw response, or 0 when none arrived.
int status_of(const std::string& response);
// The body of a raw response (after the header block).
std::string body_of(const std::string& response);

}  // namespace halvex::test
