#include "http/http_server.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "http/buffered_socket_stream.h"
#include "http/connection_watcher.h"

namespace halvex {

namespace {

thread_local std::chrono::steady_clock::time_point request_started;

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

HttpRequest convert(const httplib::Request& source) {
    HttpRequest request;
    request.method = source.method;
    request.path = source.path;
    for (const auto& [name, value] : source.params) request.query.emplace(name, value);
    for (const auto& [name, value] : source.headers) request.headers.emplace(lower_case(name), value);
    request.body = source.body;
    request.remote_address = source.remote_addr;
    return request;
}

class SinkWriter final : public BodyWriter {
public:
    explicit SinkWriter(httplib::DataSink& sink) : m_sink(sink) {}
    bool write(std::string_view piece) override {
        if (m_gone) return false;
        if (piece.empty()) return true;
        m_gone = !m_sink.write(piece.data(), piece.size());
        return !m_gone;
    }

private:
    httplib::DataSink& m_sink;
    bool m_gone = false;
};

void apply(const HttpResponse& source, httplib::Response& target) {
    target.status = source.status;
    for (const auto& [name, value] : source.headers) target.headers.emplace(name, value);
    if (source.stream) {
        // Each write goes out as one chunk straight away; the producer runs once, to its end.
        target.set_chunked_content_provider(source.content_type, [streamer = source.stream](std::size_t, httplib::DataSink& sink) {
            SinkWriter writer(sink);
            streamer(writer);
            sink.done();
            return true;
        });
    } else if (!source.content_type.empty())
        target.set_content(source.body, source.content_type.c_str());
    else
        target.body = source.body;
}

// Runs the accept loop's hand-over on the accepting thread itself: it only passes the socket on.
class InlineQueue final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

}  // namespace

// The library's server with its own connection handling: an accepted socket goes to the connection
// watcher, which waits for a complete header block without holding a thread; the request is then
// parsed and answered by the library on a worker, and a kept-alive connection returns to the watcher.
class ListeningServer final : public httplib::Server {
public:
    explicit ListeningServer(const HttpServerSettings& settings)
        : m_limits(settings.limits),
          m_workers(settings.worker_threads),
          m_watcher(
              m_limits,
              [this](ClientConnection connection, HeaderBlockVerdict verdict) {
                  m_workers.enqueue([this, connection = std::move(connection), verdict]() mutable {
                      serve(std::move(connection), verdict);
                  });
              },
              [this] { m_open.fetch_sub(1); }) {
        new_task_queue = [] { return new InlineQueue(); };
        set_keep_alive_max_count(m_limits.max_requests_per_connection);
        set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(m_limits.idle_timeout).count());
    }

    // The library listens with a backlog of 5, too short for a burst of connections on a busy machine;
    // listening again on the bound socket only lengthens the queue.
    void lengthen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

    ~ListeningServer() override { finish(); }

    // Ends the watcher (closing idle connections), then waits for the requests in progress.
    void finish() {
        if (m_finished.exchange(true)) return;
        m_watcher.stop();
        m_workers.shutdown();
    }

private:
    bool process_and_close_socket(socket_t socket) override {
        if (m_open.fetch_add(1) >= m_limits.max_open_connections) {
            write_refusal(socket, 503, "The service has too many open connections. Try again shortly.");
            ::shutdown(socket, SHUT_RDWR);
            ::close(socket);
            m_open.fetch_sub(1);
            return false;
        }
        m_watcher.watch(ClientConnection{socket, {}, 0}, true);
        return true;
    }

    void serve(ClientConnection connection, const HeaderBlockVerdict& verdict) {
        request_started = std::chrono::steady_clock::now();
        BufferedSocketStream stream(connection.socket, std::move(connection.received), m_limits);
        bool last = ++connection.requests_served >= m_limits.max_requests_per_connection;
        bool client_closes = false;
        bool answered = process_request(stream, last, client_closes, [](httplib::Request& request) {
            // Replies go out uncompressed: the library compresses each reply anew (Brotli at its
            // slowest setting), which let any client spend seconds of CPU on one request for an asset.
            request.headers.erase("Accept-Encoding");
        });
        // Only a connection whose request body was read to its end can carry another request.
        bool body_read = !verdict.chunked && stream.consumed() >= verdict.length + verdict.content_length.value_or(0);
        if (answered && !last && !client_closes && body_read) {
            connection.received = stream.take_unread();
            m_watcher.watch(std::move(connection), false);
            return;
        }
        ::shutdown(connection.socket, SHUT_RDWR);
        ::close(connection.socket);
        m_open.fetch_sub(1);
    }

    ConnectionLimits m_limits;
    std::atomic<std::size_t> m_open{0};
    std::atomic<bool> m_finished{false};
    httplib::ThreadPool m_workers;
    ConnectionWatcher m_watcher;
};

struct HttpServer::Impl {
    HttpServerSettings settings;
    RequestHandler handler;
    RequestLogger logger;
    std::unique_ptr<ListeningServer> server;

    void serve(const httplib::Request& source, httplib::Response& target, int rejected_status) {
        HttpRequest request = convert(source);
        HttpResponse response;
        if (rejected_status != 0) response.status = rejected_status;
        handler(request, response, rejected_status);
        apply(response, target);
    }
};

HttpServer::HttpServer(HttpServerSettings settings, RequestHandler handler, RequestLogger logger)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->settings = std::move(settings);
    m_impl->handler = std::move(handler);
    m_impl->logger = std::move(logger);
    m_impl->server = std::make_unique<ListeningServer>(m_impl->settings);
    httplib::Server& server = *m_impl->server;
    server.set_payload_max_length(m_impl->settings.limits.max_body_bytes);
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // instance share the port silently instead of reporting that it is taken.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    Impl* impl = m_impl.get();
    auto route = [impl](const httplib::Request& source, httplib::Response& target) { impl->serve(source, target, 0); };
    server.Get(".*", route).Post(".*", route).Put(".*", route).Patch(".*", route).Delete(".*", route).Options(".*", route);
    // Requests the library refused before routing (body too large, unreadable) get the service's own
    // error body; responses that already have one pass through unchanged.
    httplib::Server::HandlerWithResponse on_error = [impl](const httplib::Request& source, httplib::Response& target) {
        if (!target.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        impl->serve(source, target, target.status);
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(on_error);
    server.set_logger([impl](const httplib::Request& source, const httplib::Response& target) {
        double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request_started).count();
        HttpRequest request;
        request.method = source.method;
        request.path = source.path;
        for (const auto& [name, value] : source.params) request.query.emplace(name, value);
        impl->logger(request, target.status, elapsed);
    });
}

HttpServer::~HttpServer() = default;

Result<int> HttpServer::bind() {
    errno = 0;
    const HttpServerSettings& settings = m_impl->settings;
    int port = settings.port == 0 ? m_impl->server->bind_to_any_port(settings.host)
                                  : (m_impl->server->bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port < 0) {
        std::string reason = errno == EADDRINUSE ? "the port is already in use" : errno ? std::strerror(errno) : "bind failed";
        return Error{0, "listen_failed", "cannot listen on " + settings.host + ":" + std::to_string(settings.port) + ": " + reason};
    }
    m_impl->server->lengthen_backlog();
    return port;
}

void HttpServer::run() {
    m_impl->server->listen_after_bind();
    m_impl->server->finish();
}

void HttpServer::stop() { m_impl->server->stop(); }

}  // namespace halvex
