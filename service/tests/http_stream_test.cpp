/*
 * Runs a real HttpServer on the loopback interface and checks how streamed response bodies behave
 * over a live connection. The server runs on a background thread and hands a request's body to the
 * test's streamer, while the test thread reads it through an httplib client; a promise carries
 * word between the two sides. What a streamer captures by reference is declared before the server,
 * so that it is destroyed only after the server has been stopped and its thread joined.
 */
#include <httplib.h>

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "http/http_server.h"

namespace halvex::test {

namespace {

using namespace std::chrono_literals;

// An HttpServer on an ephemeral port whose every request is answered by `streamer`.
class StreamingServer {
public:
    explicit StreamingServer(BodyStreamer streamer)
        : m_server(HttpServerSettings{"127.0.0.1", 0, 4},
                   [streamer](HttpRequest&, HttpResponse& response, int) {
                       response.add_header("X-Kept", "yes");
                       response.set_stream(200, "text/event-stream", streamer);
                   },
                   [](const HttpRequest&, int, double) {}) {
        // Port 0 lets the system choose, so the real port is known only after binding. A failure
        // throws before the thread exists, leaving nothing to join.
        auto port = m_server.bind();
        if (!port) throw std::runtime_error(port.error().message);
        m_port = *port;
        m_thread = std::thread([this] { m_server.run(); });
    }
    ~StreamingServer() {
        // Stopping has to come first, because join() waits for run() to return.
        m_server.stop();
        m_thread.join();
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", m_port); }

private:
    HttpServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace

TEST(HttpStreamTest, EachWriteReachesTheClientBeforeTheProducerGoesOn) {
    std::promise<void> first_seen;
    std::future<void> first_seen_signal = first_seen.get_future();
    StreamingServer server([&first_seen_signal](BodyWriter& writer) {
        writer.write("first\n");
        // The client must have received the first piece while the producer is still running.
        bool seen = first_seen_signal.wait_for(10s) == std::future_status::ready;
        writer.write(seen ? "second\n" : "first piece was held back\n");
    });
    std::string received;
    bool signalled = false;
    auto reply = server.client().Get("/events", [&](const char* data, std::size_t length) {
        received.append(data, length);
        // A piece may arrive split, hence the search in the accumulated text. The flag matters
        // because a second set_value() on one promise throws.
        if (!signalled && received.find('\n') != std::string::npos) {
            signalled = true;
            first_seen.set_value();
        }
        return true;
    });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/event-stream");
    EXPECT_EQ(reply->get_header_value("X-Kept"), "yes");
    EXPECT_EQ(received, "first\nsecond\n");
}

TEST(HttpStreamTest, WritesReportAClientThatHasGone) {
    std::promise<std::size_t> writes_before_failure;
    StreamingServer server([&writes_before_failure](BodyWriter& writer) {
        const std::string piece(1024, 'x');
        // Socket buffers can accept data after the client has left, so the exact count varies;
        // only reaching the limit, about 1 GB, counts as a failure.
        std::size_t writes = 0;
        // Bounded so that a writer that never notices the disconnect fails the test instead of hanging.
        while (writes < 1'000'000 && writer.write(piece)) ++writes;
        EXPECT_FALSE(writer.write(piece)) << "a write after a failed one must fail too";
        writes_before_failure.set_value(writes);
    });
    auto reply = server.client().Get("/events", [](const char*, std::size_t) { return false; });
    EXPECT_FALSE(reply);
    std::future<std::size_t> result = writes_before_failure.get_future();
    ASSERT_EQ(result.wait_for(20s), std::future_status::ready);
    EXPECT_LT(result.get(), 1'000'000u);
}

}  // namespace halvex::test
