#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/connection_limits.h"
#include "http/header_block.h"
#include "http/request_body.h"

namespace halvex {

// Holds the connections that are waiting for a request, on one thread, so an idle or slow client costs
// a socket and a buffer rather than a worker thread. A connection leaves it once its request has fully
// arrived, header block and body (handed to `ready`), or is closed: after 431 for headers over the
// limit, 413 for a body declared or found larger than the limit (at once, before any of it is read),
// 400 for ambiguous framing, 408 for headers or a body not complete in time, silently when idle too
// long or gone. Bodies being collected share one memory budget; while it is used up, they wait.
class ConnectionWatcher {
public:
    using Ready = std::function<void(ClientConnection, HeaderBlockVerdict)>;
    using Closed = std::function<void()>;

    ConnectionWatcher(const ConnectionLimits& limits, Ready ready, Closed closed);
    ~ConnectionWatcher();
    ConnectionWatcher(const ConnectionWatcher&) = delete;
    ConnectionWatcher& operator=(const ConnectionWatcher&) = delete;

    // Takes over a connection: a new one (`fresh`) or one kept alive after a request. After stop() the
    // connection is closed at once.
    void watch(ClientConnection connection, bool fresh);
    // Closes every watched connection and ends the thread.
    void stop();

private:
    struct Watched {
        ClientConnection connection;
        std::chrono::steady_clock::time_point deadline;
        std::optional<HeaderBlockVerdict> headers;  // once the header block is complete: the body is being collected
        BodyProgress body;
        std::chrono::steady_clock::time_point body_deadline;
    };

    void run();
    // Inspects what a connection has received; true when it left the watcher (handed on or closed).
    bool settle(Watched& watched, std::chrono::steady_clock::time_point now);
    void close(ClientConnection& connection);
    void wake();

    const ConnectionLimits& m_limits;
    Ready m_ready;
    Closed m_closed;
    int m_wake_fd = -1;
    std::mutex m_mutex;
    std::vector<Watched> m_incoming;
    bool m_stopping = false;
    std::thread m_thread;
};

// Writes a complete error response (JSON body in both error shapes of the service) and nothing more.
void write_refusal(int socket, int status, const std::string& message, const char* type = "general_argument_invalid");

}  // namespace halvex
