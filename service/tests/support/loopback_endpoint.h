#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace halvex::test {

// A real HTTP server on an ephemeral loopback port, serving whatever routes a test adds to `server`
// before start(). Handlers that should hang until the test ends wait on hold().
class LoopbackEndpoint {
public:
    LoopbackEndpoint() = default;
    ~LoopbackEndpoint();
    LoopbackEndpoint(const LoopbackEndpoint&) = delete;
    LoopbackEndpoint& operator=(const LoopbackEndpoint&) = delete;

    void start();
    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Blocks the calling handler until the endpoint stops.
    void hold();

    httplib::Server server;

private:
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
};

}  // namespace halvex::test
