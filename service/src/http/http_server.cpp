#include "http/http_server.h"

#include <httplib.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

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

}  // namespace

struct HttpServer::Impl {
    HttpServerSettings settings;
    RequestHandler handler;
    RequestLogger logger;
    httplib::Server server;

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
    httplib::Server& server = m_impl->server;
    std::size_t threads = m_impl->settings.worker_threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(m_impl->settings.max_body_bytes);
    server.set_keep_alive_max_count(10000);
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // instance share the port silently instead of reporting that it is taken.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    Impl* impl = m_impl.get();
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        request_started = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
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
    int port = settings.port == 0 ? m_impl->server.bind_to_any_port(settings.host)
                                  : (m_impl->server.bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port < 0) {
        std::string reason = errno == EADDRINUSE ? "the port is already in use" : errno ? std::strerror(errno) : "bind failed";
        return Error{0, "listen_failed", "cannot listen on " + settings.host + ":" + std::to_string(settings.port) + ": " + reason};
    }
    return port;
}

void HttpServer::run() { m_impl->server.listen_after_bind(); }

void HttpServer::stop() { m_impl->server.stop(); }

}  // namespace halvex
