#include "http_service.h"
#include "loopback_server.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace halvex {
namespace {

constexpr std::size_t kTwentyMegabytes = 20 * 1000 * 1000;

char pattern_byte(std::size_t index) { return static_cast<char>('a' + index % 23); }

// A redirect target whose query holds a 40,000-character token.
std::string long_token_url() { return "http://127.0.0.1:1/x?token=" + std::string(40000, 'k'); }

class HttpServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_outside.server().Get("/elsewhere", [this](const httplib::Request&, httplib::Response&) { ++m_outside_hits; });
        m_outside.start();
        auto& server = m_loopback.server();
        server.Get(R"(/chunks/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            const int count = std::stoi(request.matches[1]);
            response.set_chunked_content_provider("text/plain", [this, count](std::size_t, httplib::DataSink& sink) {
                // Chunk i is written once the test has read chunk i - 1.
                const int sent = m_chunks_sent++;
                if (sent == count) {
                    sink.done();
                    return true;
                }
                if (!m_loopback.wait_for_step(sent)) return false;
                const std::string chunk = "chunk-" + std::to_string(sent);
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/no-content", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
        server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            m_loopback.wait_for_step(1);
            response.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(kTwentyMegabytes, "application/octet-stream",
                                          [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              std::string piece(std::min<std::size_t>(length, 65536), '\0');
                                              for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = pattern_byte(offset + i);
                                              return sink.write(piece.data(), piece.size());
                                          });
        });
        server.Post("/count", [](const httplib::Request& request, httplib::Response& response) {
            bool intact = true;
            for (std::size_t i = 0; i < request.body.size(); ++i) intact = intact && request.body[i] == pattern_byte(i);
            response.set_content(std::to_string(request.body.size()) + (intact ? " intact" : " corrupt") + " " +
                                     request.get_header_value("Content-Type"),
                                 "text/plain");
        });
        server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("X-Test") + "|" + request.get_header_value("Cookie"), "text/plain");
        });
        server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "session=abc123; Path=/");
            response.set_content("ok", "text/plain");
        });
        server.Get("/redirect-in", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/echo"); });
        const auto redirect = [](const httplib::Request& request, httplib::Response& response) {
            response.set_redirect(request.get_param_value("to"), std::stoi(request.get_param_value("status")));
        };
        server.Get("/redirect", redirect);
        server.Get("/redirect-long-token", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(long_token_url());
        });
        server.Post("/redirect", redirect);
        server.Put("/redirect", redirect);
        const auto describe = [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.method + " " + request.body + " " + request.get_header_value("Authorization"),
                                 "text/plain");
        };
        server.Get("/describe", describe);
        server.Post("/describe", describe);
        server.Put("/describe", describe);
        m_port = m_loopback.start();
        m_service = make_service();
    }

    // The service's clock runs `m_clock_offset_ms` ahead of the real one.
    std::unique_ptr<HttpService> make_service() {
        return std::make_unique<HttpService>(UrlScope({{"http", "127.0.0.1", m_port}, {"http", "localhost", m_port}}),
                                             m_dir.path() / "cache" / ".cookies", HttpService::kUnreadLimit,
                                             [this] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_clock_offset_ms.load()); });
    }

    std::string redirect_url(const std::string& to, int status = 302) {
        return m_loopback.url("/redirect?status=" + std::to_string(status) + "&to=" + httplib::detail::encode_query_param(to));
    }

    BridgeResult fetch(const std::string& url, const std::string& method = "GET", nlohmann::json data = nullptr,
                       nlohmann::json headers = nlohmann::json::array()) {
        return test::call_sync(*m_service, "fetch",
                               {{"clientConfig", {{"method", method}, {"url", url}, {"headers", headers}, {"data", data}}}});
    }
    BridgeResult send(const nlohmann::json& rid) { return test::call_sync(*m_service, "fetch_send", {{"rid", rid}}); }
    BridgeResult read(const nlohmann::json& rid) { return test::call_sync(*m_service, "fetch_read_body", {{"rid", rid}}); }

    // Sends a request and returns its response head.
    nlohmann::json open(const std::string& path, const std::string& method = "GET", nlohmann::json data = nullptr) {
        const BridgeResult id = fetch(m_loopback.url(path), method, std::move(data));
        EXPECT_TRUE(id.ok) << id.error;
        const BridgeResult head = send(id.value);
        EXPECT_TRUE(head.ok) << head.error;
        return head.value;
    }

    // Reads a body to its end; returns the bytes and counts the reads.
    std::string read_all(const nlohmann::json& body_id, int* reads = nullptr) {
        std::string body;
        for (int count = 1;; ++count) {
            const BridgeResult chunk = read(body_id);
            if (!chunk.ok || !chunk.value.is_binary() || chunk.value.get_binary().empty()) {
                ADD_FAILURE() << "read failed: " << chunk.error;
                return body;
            }
            const auto& bytes = chunk.value.get_binary();
            EXPECT_LE(bytes.size(), HttpService::kMaxChunkBytes + 1);
            if (bytes.back() == 1) {
                EXPECT_EQ(bytes.size(), 1u);
                if (reads) *reads = count;
                return body;
            }
            body.append(bytes.begin(), bytes.end() - 1);
        }
    }

    test::TempDir m_dir;
    test::LoopbackServer m_loopback;
    test::LoopbackServer m_outside;  // a server outside the allow-list
    std::atomic<int> m_outside_hits{0};
    std::atomic<int> m_chunks_sent{0};
    std::atomic<std::int64_t> m_clock_offset_ms{0};
    void advance_clock_past_the_limit() { m_clock_offset_ms += HttpService::kUnreadLimit.count() + 1; }
    int m_port = 0;
    std::unique_ptr<HttpService> m_service;
};

TEST_F(HttpServiceTest, BodyOfNChunksTakesNPlusOneReads) {
    constexpr int kChunks = 4;
    const nlohmann::json head = open("/chunks/" + std::to_string(kChunks));
    EXPECT_EQ(head["status"], 200);
    EXPECT_EQ(head["statusText"], "OK");
    EXPECT_EQ(head["url"], m_loopback.url("/chunks/4"));
    EXPECT_NE(head["headers"].dump().find(R"(["Content-Type","text/plain"])"), std::string::npos) << head.dump();
    for (int i = 0; i < kChunks; ++i) {
        const BridgeResult chunk = read(head["rid"]);
        ASSERT_TRUE(chunk.ok) << chunk.error;
        std::string expected = "chunk-" + std::to_string(i);
        expected.push_back('\0');
        EXPECT_EQ(std::string(chunk.value.get_binary().begin(), chunk.value.get_binary().end()), expected);
        m_loopback.advance();
    }
    EXPECT_EQ(read(head["rid"]).value, nlohmann::json(nlohmann::json::binary_t({1})));
    // The body id ended with its body.
    EXPECT_EQ(read(head["rid"]).error, "invalid request id " + head["rid"].dump());
}

TEST_F(HttpServiceTest, NoContentResponseAnswersWithoutBody) {
    const nlohmann::json head = open("/no-content");
    EXPECT_EQ(head["status"], 204);
    EXPECT_EQ(head["statusText"], "No Content");
}

TEST_F(HttpServiceTest, CancelBeforeTheResponseFailsTheSendWhicheverCameFirst) {
    for (const bool send_first : {true, false}) {
        SCOPED_TRACE(send_first ? "send, then cancel" : "cancel, then send");
        const BridgeResult id = fetch(m_loopback.url("/held"));
        ASSERT_TRUE(id.ok);
        std::promise<BridgeResult> answer;
        const auto start_send = [&] {
            m_service->call("fetch_send", {{"rid", id.value}}, [&](BridgeResult result) { answer.set_value(std::move(result)); });
        };
        if (send_first) start_send();
        EXPECT_TRUE(test::call_sync(*m_service, "fetch_cancel", {{"rid", id.value}}).ok);
        if (!send_first) start_send();
        EXPECT_EQ(answer.get_future().get().error, "Request canceled");
        // The id ended with the answer "Request canceled".
        EXPECT_EQ(send(id.value).error, "invalid request id " + id.value.dump());
        EXPECT_FALSE(test::call_sync(*m_service, "fetch_cancel", {{"rid", id.value}}).ok);
    }
}

TEST_F(HttpServiceTest, CancelAfterTheResponseDropsTheBody) {
    const nlohmann::json head = open("/chunks/3");
    const BridgeResult first = read(head["rid"]);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(test::call_sync(*m_service, "fetch_cancel_body", {{"rid", head["rid"]}}).ok);
    EXPECT_FALSE(read(head["rid"]).ok);
    EXPECT_FALSE(test::call_sync(*m_service, "fetch_cancel_body", {{"rid", head["rid"]}}).ok);
}

TEST_F(HttpServiceTest, TwentyMegabytesStreamBothWays) {
    const nlohmann::json head = open("/big");
    int reads = 0;
    const std::string body = read_all(head["rid"], &reads);
    ASSERT_EQ(body.size(), kTwentyMegabytes);
    for (std::size_t i = 0; i < body.size(); i += 4099) ASSERT_EQ(body[i], pattern_byte(i)) << i;
    EXPECT_GE(reads, 21);  // at most 1 MiB per read

    std::vector<std::uint8_t> upload(kTwentyMegabytes);
    for (std::size_t i = 0; i < upload.size(); ++i) upload[i] = static_cast<std::uint8_t>(pattern_byte(i));
    const nlohmann::json posted = open("/count", "POST", nlohmann::json::binary_t(std::move(upload)));
    EXPECT_EQ(read_all(posted["rid"]), std::to_string(kTwentyMegabytes) + " intact ");
}

TEST_F(HttpServiceTest, SendsHeadersFollowsRedirectsInScopeAndRefusesOthers) {
    const BridgeResult id = fetch(m_loopback.url("/redirect-in"), "GET", nullptr, nlohmann::json::array({nlohmann::json::array({"X-Test", "yes"})}));
    const BridgeResult head = send(id.value);
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["url"], m_loopback.url("/echo"));
    EXPECT_EQ(read_all(head.value["rid"]), "yes|");
}

// A redirect target outside the allow-list is refused before anything resolves or connects to it,
// so the answer is the same whether the target listens, is closed or does not exist.
TEST_F(HttpServiceTest, RedirectsLeavingTheScopeAreRefusedAlikeBeforeAnyConnection) {
    for (const std::string& target : {m_outside.url("/elsewhere"), std::string("http://127.0.0.1:1/closed"),
                                      std::string("http://unresolvable.invalid/x"), std::string("ftp://127.0.0.1/x")}) {
        const BridgeResult out = send(fetch(redirect_url(target)).value);
        EXPECT_EQ(out.error, "url not allowed on the configured scope: " + target) << target;
    }
    const BridgeResult long_token = send(fetch(m_loopback.url("/redirect-long-token")).value);
    EXPECT_TRUE(long_token.error == "url not allowed on the configured scope: " + long_token_url())
        << long_token.error.substr(0, 100);
    EXPECT_EQ(m_outside_hits, 0);
}

TEST_F(HttpServiceTest, RedirectsChangeTheMethodAndDropCredentialsLikeABrowser) {
    struct Case {
        std::string method;
        int status;
        std::string target_host;  // the same origin, or the same server under another name
        std::string expected;
    };
    const nlohmann::json credentials = nlohmann::json::array({nlohmann::json::array({"Authorization", "Bearer t"})});
    for (const Case& c : {Case{"POST", 302, "127.0.0.1", "GET  Bearer t"}, Case{"PUT", 303, "127.0.0.1", "GET  Bearer t"},
                          Case{"PUT", 302, "127.0.0.1", "PUT data Bearer t"}, Case{"POST", 307, "127.0.0.1", "POST data Bearer t"},
                          Case{"POST", 308, "localhost", "POST data "}}) {
        const std::string target = "http://" + c.target_host + ":" + std::to_string(m_port) + "/describe";
        const BridgeResult id = fetch(redirect_url(target, c.status), c.method,
                                      nlohmann::json::binary_t(std::vector<std::uint8_t>{'d', 'a', 't', 'a'}), credentials);
        const BridgeResult head = send(id.value);
        ASSERT_TRUE(head.ok) << head.error;
        EXPECT_EQ(head.value["url"], target);
        EXPECT_EQ(read_all(head.value["rid"]), c.expected) << c.method << " " << c.status;
    }
}

TEST_F(HttpServiceTest, RedirectLoopsEndAfterTheLimit) {
    const std::string loop = redirect_url(m_loopback.url("/redirect-in"));
    const BridgeResult id = test::call_sync(
        *m_service, "fetch",
        {{"clientConfig", {{"method", "GET"}, {"url", redirect_url(loop)}, {"headers", nlohmann::json::array()}, {"maxRedirections", 1}}}});
    EXPECT_EQ(send(id.value).error, "error sending request: too many redirects");
}

TEST_F(HttpServiceTest, RefusesUrlsOutsideTheScopeAndOtherSchemes) {
    const std::string other_port = "http://127.0.0.1:" + std::to_string(m_port + 1) + "/x";
    EXPECT_EQ(fetch(other_port).error, "url not allowed on the configured scope: " + other_port);
    EXPECT_EQ(fetch("https://127.0.0.1:" + std::to_string(m_port) + "/").error,
              "url not allowed on the configured scope: https://127.0.0.1:" + std::to_string(m_port) + "/");
    EXPECT_EQ(fetch("file:///etc/passwd").error, "scheme file not supported");
    EXPECT_EQ(fetch("ftp://127.0.0.1/").error, "scheme ftp not supported");
    EXPECT_EQ(fetch(m_loopback.url("/echo"), "GET", nullptr, nlohmann::json::array({nlohmann::json::array({"X-Test", "a\r\nInjected: 1"})})).error,
              "invalid header X-Test");
}

TEST_F(HttpServiceTest, AnswersDataUrlsWithoutTheNetwork) {
    const BridgeResult id = fetch("data:text/plain;base64,aGVsbG8=");
    ASSERT_TRUE(id.ok) << id.error;
    const BridgeResult head = send(id.value);
    EXPECT_EQ(head.value["status"], 200);
    EXPECT_EQ(read_all(head.value["rid"]), "hello");
    EXPECT_EQ(fetch("data:text/plain").error, "failed to process data url");
    EXPECT_EQ(fetch("data:;base64,%%%").error, "failed to decode data url into bytes");
}

TEST_F(HttpServiceTest, CookieJarIsPrivateAndSurvivesARestart) {
    read_all(open("/login")["rid"]);
    m_service.reset();  // writes the jar
    const auto jar = m_dir.path() / "cache" / ".cookies";
    struct stat info {};
    ASSERT_EQ(::stat(jar.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(test::read_text(jar).find("abc123"), std::string::npos);

    m_service = make_service();
    EXPECT_EQ(read_all(open("/echo")["rid"]), "|session=abc123");
}

// Responses the page never reads are released after the limit and remembered ids are pruned:
// nothing stays behind however many responses are left unread.
TEST_F(HttpServiceTest, NothingStaysBehindAfterAThousandUnreadResponses) {
    m_service = make_service();
    const nlohmann::json close = nlohmann::json::array({nlohmann::json::array({"Connection", "close"})});
    for (int i = 0; i < 1000; ++i) {
        const BridgeResult id = fetch(m_loopback.url("/echo"), "GET", nullptr, close);
        if (i % 3 == 0) send(id.value);  // a response whose body nobody reads
        if (i % 3 == 1) test::call_sync(*m_service, "fetch_cancel", {{"rid", id.value}});  // cancelled, never sent
        // else: a response nobody asks for
    }
    EXPECT_GT(m_service->holdings().ids, 0u);
    EXPECT_TRUE(test::wait_until([&] {
        advance_clock_past_the_limit();
        const HttpService::Holdings left = m_service->holdings();
        return left.ids == 0 && left.buffered_bytes == 0;
    }));
}

TEST_F(HttpServiceTest, AReleasedBodyAnswersAsCancelledThenItsIdEnds) {
    m_service = make_service();
    const nlohmann::json head = open("/echo");
    // The whole body "|" arrived and the transfer ended (ending restarts the wait for the page).
    ASSERT_TRUE(test::wait_until([&] {
        const HttpService::Holdings held = m_service->holdings();
        return held.buffered_bytes == 1 && held.unfinished == 0;
    }));
    advance_clock_past_the_limit();
    ASSERT_TRUE(test::wait_until([&] { return m_service->holdings().buffered_bytes == 0; }));
    EXPECT_EQ(read(head["rid"]).error, "Request canceled");
    EXPECT_EQ(read(head["rid"]).error, "invalid request id " + head["rid"].dump());

    // A body read before the limit is not affected.
    const nlohmann::json fresh = open("/echo");
    EXPECT_EQ(read_all(fresh["rid"]), "|");
}

}  // namespace
}  // namespace halvex
