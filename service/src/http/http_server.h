#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "http/connection_limits.h"
#include "http/http_message.h"

namespace halvex {

struct HttpServerSettings {
    std::string host = "127.0.0.1";
    int port = 8787;                                     // 0 picks a free port
    std::size_t worker_threads = 64;                     // requests handled at once; idle connections take none
    ConnectionLimits limits;
};

// Called for every request: fill the response. `rejected_status` is 0 for an ordinary request, or the
// status the transport already decided on (413 body too large, 400 unreadable request) so the
// application can give it a body of its own shape.
using RequestHandler = std::function<void(HttpRequest&, HttpResponse&, int rejected_status)>;
using RequestLogger = std::function<void(const HttpRequest&, int status, double milliseconds)>;

// The HTTP listener. The only part of the service that sees the HTTP library.
class HttpServer {
public:
    HttpServer(HttpServerSettings settings, RequestHandler handler, RequestLogger logger);
    ~HttpServer();

    // Binds the listening socket; returns the port actually bound.
    Result<int> bind();
    // Serves until stop() is called.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace halvex
