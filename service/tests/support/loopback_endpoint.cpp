#include "support/loopback_endpoint.h"

#include <stdexcept>

namespace halvex::test {

void LoopbackEndpoint::start() {
    m_port = server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("cannot bind the loopback endpoint");
    // The socket already listens: connections wait in its backlog until the accept loop runs.
    m_thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only ends a loop that runs: an endpoint that goes away before its loop started would
    // otherwise wait for it forever.
    while (!server.is_running()) std::this_thread::yield();
}

void LoopbackEndpoint::hold() {
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_stopping; });
}

LoopbackEndpoint::~LoopbackEndpoint() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    server.stop();
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace halvex::test
