#pragma once
// A loopback HTTP server for the HTTP service tests; handlers that wait are released at teardown.

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace halvex::test {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() {
        release_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    httplib::Server& server() { return m_server; }

    // Starts listening on a free loopback port; call after the routes are set.
    int start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
        return m_port;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // A counter shared by handlers and the test: handlers wait for it to reach a value.
    void advance() {
        std::lock_guard lock(m_mutex);
        ++m_step;
        m_changed.notify_all();
    }
    // False when the server is shutting down.
    bool wait_for_step(int step) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_step >= step || m_closing; });
        return !m_closing;
    }

private:
    void release_all() {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_step = 0;
    bool m_closing = false;
};

}  // namespace halvex::test
