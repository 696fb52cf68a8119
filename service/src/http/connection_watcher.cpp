/*
 * Holds client connections on one background thread until a whole request has arrived, so that no
 * worker waits for slow senders. watch() queues a connection under the mutex and wakes the thread,
 * and run() moves it to a list that only this thread touches. There poll() gathers bytes, and
 * settle() judges them after each piece. A complete request leaves through m_ready together with
 * its connection; a refused, expired or dropped one is closed and reported through m_closed.
 */
#include "http/connection_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace halvex {

namespace {

using Clock = std::chrono::steady_clock;

// Pieces are small until the headers are complete and larger for the body.
constexpr std::size_t receive_piece = 16 * 1024;
constexpr std::size_t body_piece = 256 * 1024;

const char* reason_phrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Escapes quotes and backslashes only, so the text must not hold control characters such as line
// breaks.
std::string json_text(const char* text) {
    std::string quoted = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + '"';
}

}  // namespace

// Sends the reply but leaves the socket open; closing it is up to the caller.
void write_refusal(int socket, int status, const std::string& message, const char* type) {
    std::string body = "{\"error\":" + json_text(message.c_str()) + ",\"message\":" + json_text(message.c_str()) +
                       ",\"code\":" + std::to_string(status) + ",\"type\":" + json_text(type) + "}";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
    // Best effort and without waiting: the client may not be reading at all.
    [[maybe_unused]] ssize_t sent = ::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

ConnectionWatcher::ConnectionWatcher(const ConnectionLimits& limits, Ready ready, Closed closed)
    : m_limits(limits), m_ready(std::move(ready)), m_closed(std::move(closed)) {
    // Non-blocking, so that reading the counter cannot stall the loop.
    m_wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because run() uses the wake descriptor and the members set above at once.
    m_thread = std::thread([this] { run(); });
}

ConnectionWatcher::~ConnectionWatcher() {
    // The thread polls the wake descriptor, so it has to end before that is closed.
    stop();
    if (m_wake_fd >= 0) ::close(m_wake_fd);
}

// An eventfd adds up what is written, so several wakes before the next poll() merge into one, and
// a single read clears them.
void ConnectionWatcher::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake_fd, &one, sizeof one);
}

void ConnectionWatcher::watch(ClientConnection connection, bool fresh) {
    // A new connection, or one that already holds part of a request, gets the header time (10 s by
    // default); an empty kept-alive one gets the shorter idle time (5 s).
    auto wait = fresh || !connection.received.empty() ? m_limits.header_timeout : m_limits.idle_timeout;
    {
        std::lock_guard lock(m_mutex);
        // Tested under the same lock as the push, so nothing joins the queue once stop() has set
        // the flag, and the last sweep in run() finds what was queued before.
        if (!m_stopping) {
            m_incoming.push_back({std::move(connection), Clock::now() + wait, std::nullopt, {}, {}});
            wake();
            return;
        }
    }
    close(connection);
}

void ConnectionWatcher::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_stopping = true;
    }
    // Outside the lock, since run() needs the mutex to see the flag and the join would otherwise
    // wait forever.
    wake();
    if (m_thread.joinable()) m_thread.join();
}

void ConnectionWatcher::close(ClientConnection& connection) {
    if (connection.socket < 0) return;
    ::shutdown(connection.socket, SHUT_RDWR);
    ::close(connection.socket);
    // Makes a second close of the same object do nothing, so m_closed is not called twice for it.
    connection.socket = -1;
    m_closed();
}

// Returns true when the connection has been handed on or closed, and the caller must then drop the
// entry. False means that more bytes are needed.
bool ConnectionWatcher::settle(Watched& watched, Clock::time_point now) {
    ClientConnection& connection = watched.connection;
    // The header verdict is kept, so later pieces of the body do not have the headers inspected
    // again.
    if (!watched.headers) {
        HeaderBlockVerdict verdict = inspect_header_block(connection.received, m_limits.max_header_bytes);
        switch (verdict.kind) {
            case HeaderBlockVerdict::Kind::incomplete:
                return false;
            case HeaderBlockVerdict::Kind::complete:
                watched.headers = verdict;
                // Fixed once here; later pieces can move the entry's deadline only up to this
                // point.
                watched.body_deadline = now + m_limits.body_total_timeout;
                break;
            case HeaderBlockVerdict::Kind::too_large:
                write_refusal(connection.socket, 431, "The request headers are too large.");
                close(connection);
                return true;
            case HeaderBlockVerdict::Kind::bad_framing:
                write_refusal(connection.socket, 400, verdict.reason);
                close(connection);
                return true;
        }
    }
    const HeaderBlockVerdict& headers = *watched.headers;
    std::string_view body = std::string_view(connection.received).substr(headers.length);
    bool nothing_yet = body.empty();
    watched.body = inspect_body(body, headers, m_limits.max_body_bytes, watched.body);
    switch (watched.body.kind) {
        case BodyProgress::Kind::incomplete:
            if (nothing_yet && headers.expects_continue) {
                // The client waits for this before it sends the body the request is waiting for.
                static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] ssize_t sent = ::send(connection.socket, go_on.data(), go_on.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            return false;
        case BodyProgress::Kind::complete:
            // Bytes beyond this request's body travel along in received. Moving a ClientConnection
            // copies the socket number, so the entry still shows it although the receiver now owns
            // it: closing it here would cut off the request.
            m_ready(std::move(connection), headers);
            return true;
        case BodyProgress::Kind::too_large:
            write_refusal(connection.socket, 413,
                          "The request body is too large (at most " + std::to_string(m_limits.max_body_bytes / (1024 * 1024)) + " MiB).",
                          "storage_file_too_large");
            break;
        case BodyProgress::Kind::bad_framing:
            write_refusal(connection.socket, 400, watched.body.reason);
            break;
    }
    close(connection);
    return true;
}

void ConnectionWatcher::run() {
    std::vector<Watched> watched;
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            // settle() runs with m_mutex held in this loop, so m_ready and m_closed can be called
            // under that lock.
            for (Watched& entry : m_incoming) {
                // A kept-alive connection may already hold its next request (pipelining).
                if (entry.connection.received.empty() || !settle(entry, Clock::now())) watched.push_back(std::move(entry));
            }
            m_incoming.clear();
        }
        std::size_t waiting_body_bytes = 0;
        for (const Watched& entry : watched)
            if (entry.headers) waiting_body_bytes += entry.connection.received.size();
        // While the budget for bodies is used up, connections in their body are not read: their data
        // waits in the network's buffers, and their deadlines keep running.
        bool bodies_may_grow = waiting_body_bytes < m_limits.max_waiting_body_bytes;
        // Slot 0 is the wake descriptor, so watched[i] belongs to polled[i + 1].
        polled.assign(1, pollfd{m_wake_fd, POLLIN, 0});
        auto nearest = Clock::time_point::max();
        for (const Watched& entry : watched) {
            // With no events asked for, poll() still reports hang-ups and errors, which is how an
            // unread connection is found to be gone.
            short events = entry.headers && !bodies_may_grow ? 0 : POLLIN;
            polled.push_back(pollfd{entry.connection.socket, events, 0});
            nearest = std::min(nearest, entry.deadline);
        }
        // Without connections there is no deadline, and poll() sleeps until a wake.
        int timeout = -1;
        if (!watched.empty()) {
            // Rounded up so that the loop does not wake just before the deadline: 3.2 ms becomes
            // 4. A deadline already past gives 0, and a distant one is cut to 60 s, after which
            // the loop simply goes round again.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        if (polled[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t drained = ::read(m_wake_fd, &count, sizeof count);
        }
        Clock::time_point now = Clock::now();
        std::vector<Watched> still_waiting;
        still_waiting.reserve(watched.size());
        for (std::size_t index = 0; index < watched.size(); ++index) {
            Watched& entry = watched[index];
            ClientConnection& connection = entry.connection;
            const pollfd& state = polled[index + 1];
            if (state.events == 0 && (state.revents & (POLLHUP | POLLERR))) {
                // Not being read, and gone: nothing more will come.
                close(connection);
                continue;
            }
            // Hang-ups and errors come here as well, and recv then tells whether data, an end or a
            // failure is behind them.
            if (state.revents != 0 && state.events != 0) {
                bool first_bytes = connection.received.empty();
                std::size_t piece = entry.headers ? body_piece : receive_piece;
                std::size_t size = connection.received.size();
                // Grown for the largest possible piece, then cut to what came: 100 bytes held and
                // 500 received leave 600, and a failed recv leaves 100.
                connection.received.resize(size + piece);
                ssize_t got = ::recv(connection.socket, connection.received.data() + size, piece, MSG_DONTWAIT);
                connection.received.resize(size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    close(connection);
                    continue;
                }
                // The first bytes replace the idle deadline with the header deadline. Later header
                // bytes do not extend it.
                if (got > 0 && first_bytes) entry.deadline = now + m_limits.header_timeout;
                if (got > 0 && settle(entry, now)) continue;
                // Each piece of a body buys time for the next, up to the whole body's deadline.
                if (got > 0 && entry.headers) entry.deadline = std::min(now + m_limits.body_read_timeout, entry.body_deadline);
            }
            // Checked after reading too: a client that keeps sending a byte at a time still runs out.
            if (now >= entry.deadline) {
                // An idle connection that has sent nothing is closed without a reply, as there is
                // no request to answer.
                if (entry.headers)
                    write_refusal(connection.socket, 408, "The request body did not arrive in time.");
                else if (!connection.received.empty())
                    write_refusal(connection.socket, 408, "The request headers did not arrive in time.");
                close(connection);
                continue;
            }
            still_waiting.push_back(std::move(entry));
        }
        watched.swap(still_waiting);
    }
    for (Watched& entry : watched) close(entry.connection);
    // Connections queued but not yet taken over are closed too, under the lock that watch() uses.
    std::lock_guard lock(m_mutex);
    for (Watched& entry : m_incoming) close(entry.connection);
    m_incoming.clear();
}

}  // namespace halvex
