#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <chrono>
#include <thread>

#include "storage/database.h"
#include "support/loopback_endpoint.h"
#include "support/profile_arguments.h"
#include "support/raw_connection.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string jwt_header(const TestUser& user) { return "X-Appwrite-JWT: " + user.jwt; }

std::string session_header(const TestUser& user) { return "X-Fallback-Cookies: " + user.session().at("X-Fallback-Cookies"); }

const std::string json_type = "Content-Type: application/json";
const std::string project = "X-Appwrite-Project: " + project_id;

void expect_database_intact(const ServiceProcess& service) {
    Database database(service.data_dir() / "halvex.db");
    Connection connection = database.connect();
    Statement check = connection.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
}

}  // namespace

// Requests no honest client sends. Each gets its precise answer, and afterwards the service still
// answers its user and has written nothing half.
class HostileInputTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
        std::ifstream key_file(service.data_dir() / "jwt.key", std::ios::binary);
        install_key.assign(std::istreambuf_iterator<char>(key_file), std::istreambuf_iterator<char>());
    }

    std::string exchange(const std::string& bytes) {
        RawConnection connection(service.port());
        connection.send(bytes);
        return connection.read_to_end();
    }

    void expect_still_answers(const std::string& after) {
        Reply account = client.v1("GET", "/v1/account", std::nullopt, user.session());
        EXPECT_EQ(account.status, 200) << "after " << after;
    }

    // The settings of the user, below the REST API's root.
    std::string settings_target(const std::string& filters) { return "/settings?userId=" + user.id + filters; }

    TestUser user;
    std::string organisation;
    std::string install_key;
};

TEST_F(HostileInputTest, EachHostileRequestGetsItsPreciseAnswer) {
    const std::string documents = documents_path + "integration_data/documents";
    const std::string settings_body_prefix = "{\"userId\":\"" + user.id + "\",\"settingKey\":\"deep\",\"settingValue\":";
    // Deep enough for the JSON writer, short enough for the header line limit.
    const std::string deep_fallback = "X-Fallback-Cookies: " + nested(4'000);
    struct Case {
        std::string name;
        std::string request;
        int status;
    } cases[] = {
        // Nesting that would make the recursive JSON writer overflow its stack.
        {"deep settingValue", raw_request("POST", "/api/settings", {json_type, jwt_header(user)}, settings_body_prefix + nested(50'000) + "}"), 400},
        {"deep document data", raw_request("POST", documents, {json_type, project, session_header(user)},
                                           "{\"documentId\":\"unique()\",\"data\":{\"organisation_id\":\"" + organisation + "\",\"x\":" + nested(50'000) + "}}"), 400},
        {"deep JSON text as document data", raw_request("POST", documents, {json_type, project, session_header(user)},
                                                        "{\"documentId\":\"unique()\",\"data\":\"{\\\"x\\\":" + nested(50'000) + "}\"}"), 400},
        {"deep document query", raw_request("GET", documents + "?queries[0]=" + nested(3'000), {project, session_header(user)}), 400},
        {"deep fallback cookie", raw_request("GET", "/v1/account", {project, deep_fallback}), 401},
        {"nesting at the limit", raw_request("POST", "/api/settings", {json_type, jwt_header(user)}, settings_body_prefix + nested(60) + "}"), 200},
        // Header blocks over 64 KiB, and lengths two readers could disagree on.
        {"one huge header", raw_request("GET", "/v1/account", {"X-Padding: " + std::string(70'000, 'a')}), 431},
        {"one long header line within the block", raw_request("GET", "/v1/account", {"X-Padding: " + std::string(20'000, 'a')}), 400},
        {"many headers", raw_request("GET", "/v1/account", std::vector<std::string>(3'000, "X-Many: 0123456789012345678901234")), 431},
        {"two Content-Lengths", raw_request("POST", "/api/settings", {json_type, "Content-Length: 2"}, "{}"), 400},
        {"Content-Length and chunked", raw_request("POST", "/api/settings", {json_type, "Transfer-Encoding: chunked"}, "{}"), 400},
        {"Content-Length not a number", raw_request("POST", "/api/settings", {json_type, "Content-Length: 2x"}, "{}", false), 400},
        {"unknown transfer coding", raw_request("POST", "/api/settings", {json_type, "Transfer-Encoding: gzip, chunked"}, "", false), 400},
        {"space before the colon", raw_request("POST", "/api/settings", {json_type, "Content-Length : 2"}, "{}", false), 400},
        // Path traversal in every encoding: the web deployment answers its start page, never a file outside.
        {"dot segments", raw_request("GET", "/../data/jwt.key", {}), 200},
        {"encoded dots", raw_request("GET", "/%2e%2e/data/jwt.key", {}), 200},
        {"encoded dots and slashes", raw_request("GET", "/%2E%2E%2Fdata%2Fjwt.key", {}), 200},
        {"double encoding", raw_request("GET", "/%252e%252e/data/jwt.key", {}), 200},
        {"backslashes", raw_request("GET", "/..%5cdata%5cjwt.key", {}), 200},
        {"overlong UTF-8 dots", raw_request("GET", "/%c0%ae%c0%ae/data/jwt.key", {}), 200},
        {"traversal under assets", raw_request("GET", "/assets/..%2f..%2f..%2fdata/jwt.key", {}), 200},
        {"traversal out of the API", raw_request("GET", "/api/%2e%2e/%2e%2e/data/jwt.key", {jwt_header(user)}), 404},
        // Invalid UTF-8 and NUL bytes.
        {"invalid UTF-8 in a body", raw_request("POST", "/api/settings", {json_type, jwt_header(user)},
                                                "{\"userId\":\"" + user.id + "\",\"settingKey\":\"\xff\xfe\",\"settingValue\":1}"), 400},
        {"NUL in a path", raw_request("GET", "/api/settings%00?userId=" + user.id, {jwt_header(user)}), 404},
        {"NUL in a query value", raw_request("GET", "/api/settings?userId=" + user.id + "%00", {jwt_header(user)}), 403},
        {"NUL in a JWT", raw_request("GET", "/api" + settings_target(""), {std::string("X-Appwrite-JWT: a\0b", 19)}), 401},
        // SQL metacharacters in filters and body fields are data, never SQL.
        {"SQL in a settings filter", raw_request("GET", "/api" + settings_target("&settingKey=%27%20OR%20%271%27%3D%271"), {jwt_header(user)}), 200},
        {"SQL in a document attribute", raw_request("GET", documents + "?queries[0]=" +
                                                        "%7B%22method%22%3A%22equal%22%2C%22attribute%22%3A%22x%27%20OR%201%3D1%22%2C%22values%22%3A%5B1%5D%7D",
                                                    {project, session_header(user)}), 400},
        {"SQL in a conversation id", raw_request("GET", "/api/ai/chat/messages?conversationId=x%27%20OR%20%271%27%3D%271", {jwt_header(user)}), 404},
        {"SQL in a setting key", raw_request("POST", "/api/settings", {json_type, jwt_header(user)},
                                             "{\"userId\":\"" + user.id + "\",\"settingKey\":\"k'); DROP TABLE settings; --\",\"settingValue\":\"' OR 1=1\"}"), 200},
        // Pages of other sites, and the opaque origin of sandboxed frames and files.
        {"foreign origin", raw_request("GET", "/api" + settings_target(""), {"Origin: https://evil.example", jwt_header(user)}), 403},
        {"null origin", raw_request("GET", "/v1/account", {"Origin: null", project, session_header(user)}), 403},
        {"cross-site text/plain POST", raw_request("POST", "/api/settings", {"Content-Type: text/plain", "Origin: https://evil.example", jwt_header(user)},
                                                   "{\"userId\":\"" + user.id + "\",\"settingKey\":\"planted\",\"settingValue\":1}"), 403},
        {"cross-site sign-in", raw_request("POST", "/v1/account/sessions/email", {"Content-Type: text/plain", "Origin: http://127.0.0.1:5173"},
                                           "{\"email\":\"" + user.email + "\",\"password\":\"" + user.password + "\"}"), 403},
    };
    std::size_t tried = 0;
    for (const Case& c : cases) {
        std::string response = exchange(c.request);
        EXPECT_EQ(status_of(response), c.status) << c.name << ": " << response.substr(0, 300);
        EXPECT_EQ(response.find(install_key), std::string::npos) << c.name;
        expect_still_answers(c.name);
        ++tried;
    }
    RecordProperty("hostile_requests", static_cast<int>(tried));

    // Nothing of the refused writes arrived; the SQL-laden key was stored as the text it is.
    Reply stored = client.api("GET", settings_target(""), user.jwt);
    ASSERT_EQ(stored.status, 200);
    std::set<std::string> keys;
    for (const auto& record : stored.body["documents"]) keys.insert(record["setting_key"].get<std::string>());
    EXPECT_EQ(keys, (std::set<std::string>{"deep", "k'); DROP TABLE settings; --"}));
    expect_database_intact(service);
}

TEST_F(HostileInputTest, DeepJsonTextInsideAStoredRecordIsReadSafely) {
    // Valid at the document level, hostile one level down: the record readers parse raw_data again.
    nlohmann::json data = {{"integration_id", "file_x"}, {"endpoint_id", "x.csv"}, {"source_type", "csv"}, {"data_type", "rows"},
                           {"organisation_id", organisation}, {"raw_data", "{\"cell\":" + nested(50'000) + "}"},
                           {"record_key", "x_row_0"}, {"label", "x - Row"}, {"synced_at", "2026-01-01T00:00:00.000Z"}};
    Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}},
                             user.session());
    ASSERT_EQ(stored.status, 201) << stored.text;
    Reply answered = client.api("POST", "/ai/chat", user.jwt, nlohmann::json{{"message", "What data do we have?"}, {"mode", "chat"}});
    EXPECT_EQ(answered.status, 200);
    // Nothing in it can be analysed, and saying so is all that happens.
    EXPECT_EQ(client.api("POST", "/ai/insights/generate", user.jwt, nlohmann::json{{"organisationId", organisation}}).status, 422);
    expect_still_answers("a deep stored record");
}

TEST_F(HostileInputTest, ChatStreamsWhoseClientsVanishLeaveNothingHalfWritten) {
    constexpr int streams = 200;
    const std::string ask = raw_request("POST", "/api/ai/chat", {json_type, jwt_header(user)},
                                        nlohmann::json{{"message", "How many orders did we have last month?"}, {"mode", "agent"}}.dump());
    std::vector<RawConnection> connections;
    for (int index = 0; index < streams; ++index) connections.emplace_back(service.port());
    for (RawConnection& connection : connections) ASSERT_TRUE(connection.send(ask));
    // Each client leaves as soon as its stream has begun. One user's questions run a few at a time: the
    // others are turned away at once (429), never left waiting for a worker.
    int held = 0;
    int refused = 0;
    for (RawConnection& connection : connections) {
        std::string received = connection.read_until("event:");
        if (received.find("event:") != std::string::npos) ++held;
        else if (status_of(received) == 429) ++refused;
        connection.abort();
    }
    EXPECT_EQ(held + refused, streams);
    EXPECT_GE(held, 3);
    RecordProperty("streams_held", held);
    expect_still_answers("vanished streams");

    // Every kept exchange holds its question and ends up ended: a whole answer, or what went out before
    // the client left, marked as interrupted. The agent notices a gone client at its next write, so the
    // last exchanges may still be "streaming" for a moment.
    auto kept_exchanges = [this] {
        std::vector<nlohmann::json> exchanges;
        Reply conversations = client.api("GET", "/ai/chat/conversations?source=all", user.jwt);
        EXPECT_EQ(conversations.status, 200);
        for (const auto& conversation : conversations.body["data"]) {
            Reply messages = client.api("GET", "/ai/chat/messages?conversationId=" + conversation["id"].get<std::string>(), user.jwt);
            EXPECT_EQ(messages.status, 200) << messages.text;
            for (const auto& exchange : messages.body["data"]) exchanges.push_back(exchange);
        }
        return exchanges;
    };
    auto still_streaming = [](const std::vector<nlohmann::json>& exchanges) {
        for (const auto& exchange : exchanges)
            if (exchange.value("status", "") == "streaming") return true;
        return false;
    };
    std::vector<nlohmann::json> exchanges = kept_exchanges();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         still_streaming(exchanges) && std::chrono::steady_clock::now() < deadline; exchanges = kept_exchanges())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& exchange : exchanges) {
        EXPECT_FALSE(exchange["query"].get<std::string>().empty());
        const std::string status = exchange.value("status", "");
        EXPECT_TRUE(status == "complete" || status == "interrupted") << status;
        if (status == "complete") EXPECT_FALSE(exchange["answer"].get<std::string>().empty());
    }
}

TEST_F(HostileInputTest, IdleConnectionsDoNotHoldBackOtherRequests) {
    // More idle connections, and connections stuck in their headers, than there are worker threads.
    std::vector<RawConnection> idle;
    for (int index = 0; index < 100; ++index) idle.emplace_back(service.port());
    std::vector<RawConnection> slow_headers;
    for (int index = 0; index < 20; ++index) {
        slow_headers.emplace_back(service.port());
        slow_headers.back().send("GET /v1/account HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    auto started = std::chrono::steady_clock::now();
    for (int probe = 0; probe < 20; ++probe) {
        Reply reply = client.v1("GET", "/v1/account", std::nullopt, user.session());
        ASSERT_EQ(reply.status, 200) << probe;
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::size_t still_open = 0;
    for (RawConnection& connection : idle) still_open += connection.open_and_silent() ? 1 : 0;
    RecordProperty("probe_ms_with_idle_connections", static_cast<int>(took.count()));
    RecordProperty("idle_connections_open_after_probes", static_cast<int>(still_open));
    // The service ends a connection that stays silent, and answers headers that never finish with 408.
    EXPECT_EQ(idle.front().read_to_end(), "");
    EXPECT_TRUE(idle.front().closed_by_service());
    EXPECT_EQ(status_of(slow_headers.front().read_to_end()), 408);
}

TEST_F(HostileInputTest, ASignInFloodQueuesAmongItself) {
    constexpr int flood = 64;
    std::vector<int> statuses(flood);
    std::latch ready(flood + 1);
    std::vector<std::thread> threads;
    for (int index = 0; index < flood; ++index) {
        threads.emplace_back([&, index] {
            ServiceClient own(service.port());
            ready.arrive_and_wait();
            nlohmann::json body = {{"email", "flood" + std::to_string(index) + "@example.test"}, {"password", "guess guess"}};
            statuses[index] = own.v1("POST", "/v1/account/sessions/email", body).status;
        });
    }
    ready.arrive_and_wait();
    // Other requests are served while the flood waits for its hashes.
    Reply unrelated = client.api("GET", settings_target(""), user.jwt);
    EXPECT_EQ(unrelated.status, 200);
    for (std::thread& thread : threads) thread.join();
    int busy = 0;
    for (int status : statuses) {
        // Refused credentials, a full hashing queue, or (once 30 failures are counted) the address limit.
        EXPECT_TRUE(status == 401 || status == 503 || status == 429) << status;
        busy += status == 503 ? 1 : 0;
    }
    RecordProperty("sign_ins_turned_away_busy", busy);
    EXPECT_GT(busy, 0);
    expect_still_answers("a sign-in flood");
}

// Statuses of a burst of requests, by status.
using StatusCounts = std::map<int, int>;

StatusCounts operator+(StatusCounts left, const StatusCounts& right) {
    for (const auto& [status, count] : right) left[status] += count;
    return left;
}

// A service whose integrations may call this machine, with bounds small enough to reach in a test: all
// calls of one integration request end within 10 s, and an organisation keeps at most 1,500 records.
// One user attacks; another, in an organisation of its own, must still be answered.
class HostileLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        endpoint.server.Get("/slow", [this](const httplib::Request&, httplib::Response&) { endpoint.hold(); });
        endpoint.server.Get("/empty-objects", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(empty_objects_body(), "application/json");
        });
        endpoint.server.Get("/records", [](const httplib::Request& request, httplib::Response& response) {
            int from = std::stoi(request.get_param_value("from"));
            int count = std::stoi(request.get_param_value("count"));
            nlohmann::json data = nlohmann::json::array();
            for (int id = from; id < from + count; ++id) data.push_back({{"id", id}, {"total", id % 97}});
            response.set_content(nlohmann::json{{"data", data}}.dump(), "application/json");
        });
        endpoint.start();
        attacker = sign_up(client, "Attacker");
        organisation = create_organisation(client, attacker);
        other = sign_up(client, "Other");
        create_organisation(client, other, "Other Co");
    }

    // 2,700,000 empty objects: just under the 8 MiB an integration response may have.
    static const std::string& empty_objects_body() {
        static const std::string body = [] {
            std::string text = "[{}";
            for (int index = 1; index < empty_objects; ++index) text += ",{}";
            return text + "]";
        }();
        return body;
    }

    void configure(const std::vector<std::string>& paths) {
        nlohmann::json endpoints = nlohmann::json::array();
        for (const std::string& path : paths)
            endpoints.push_back({{"id", "e" + std::to_string(endpoints.size())}, {"label", path}, {"dataUrl", endpoint.url(path)},
                                 {"method", "GET"}, {"dataType", "rows"}, {"responsePath", path.rfind("/records", 0) == 0 ? "data" : ""}});
        nlohmann::json integration = {{"id", "int01"}, {"name", "Source"}, {"type", "custom"}, {"endpoints", endpoints}, {"enabled", true},
                                      {"push_to_knowledge", false}};
        Reply stored = client.api("POST", "/settings", attacker.jwt,
                                  nlohmann::json{{"userId", attacker.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"},
                                                 {"settingValue", nlohmann::json::array({integration})}});
        ASSERT_EQ(stored.status, 200) << stored.text;
    }

    Reply integration(const std::string& operation) const {
        return client.api("POST", "/integrations/" + operation, attacker.jwt, nlohmann::json{{"integrationId", "int01"}});
    }

    void expect_other_user_answered(const std::string& during) const {
        Reply settings = client.api("GET", "/settings?userId=" + other.id, other.jwt);
        EXPECT_EQ(settings.status, 200) << "during " << during;
    }

    static constexpr int empty_objects = 2'700'000;
    LoopbackEndpoint endpoint;
    ServiceProcess service{profile_arguments("hostile-load", "INTEGRATION_HOSTS=loopback\nINTEGRATION_REQUEST_SECONDS=10\n"
                                                             "STORED_RECORDS_PER_ORGANISATION=1500")};
    ServiceClient client{service.port()};
    TestUser attacker;
    TestUser other;
    std::string organisation;
};

TEST_F(HostileLoadTest, EachFloodOrStallIsBoundedWhileAnotherUserIsAnswered) {
    auto one_raw = [this](const std::string& request) {
        RawConnection connection(service.port());
        connection.send(request);
        return StatusCounts{{status_of(connection.read_to_end()), 1}};
    };
    struct Case {
        std::string name;
        std::function<StatusCounts()> attack;
        StatusCounts expected;
    } cases[] = {
        // A body larger than the limit is refused as soon as its length is known, before any of it is read.
        {"declared body over the limit", [&] { return one_raw(raw_request("POST", "/api/settings", {json_type, "Content-Length: 30000000"}, "", false)); },
         {{413, 1}}},
        {"chunk over the limit", [&] { return one_raw(raw_request("POST", "/api/settings", {json_type, "Transfer-Encoding: chunked"}, "1E00000\r\n{", false)); },
         {{413, 1}}},
        {"unreadable chunk size", [&] { return one_raw(raw_request("POST", "/api/settings", {json_type, "Transfer-Encoding: chunked"}, "zz\r\n{}\r\n0\r\n\r\n", false)); },
         {{400, 1}}},
        // More connections than workers, without signing in, each sending its body a byte at a time:
        // while they trickle, others are answered, the web deployment's files too; once a body is
        // complete, its request is served (a POST to the web deployment: 405).
        {"slow bodies on more connections than workers",
         [&] {
             constexpr int slow = 70;
             const std::string request = raw_request("POST", "/", {"Content-Type: text/plain"}, std::string(1'000'000, 'x'));
             std::size_t sent = request.find("\r\n\r\n") + 5;
             std::vector<RawConnection> connections;
             for (int index = 0; index < slow; ++index) {
                 connections.emplace_back(service.port());
                 connections.back().send(request.substr(0, sent));
             }
             std::mutex sending;
             std::atomic<bool> trickling{true};
             std::thread trickle([&] {
                 // The attack's own pace: one byte per connection every 200 ms.
                 while (trickling) {
                     {
                         std::lock_guard lock(sending);
                         for (RawConnection& connection : connections) connection.send(request.substr(sent, 1));
                         ++sent;
                     }
                     std::this_thread::sleep_for(std::chrono::milliseconds(200));
                 }
             });
             expect_other_user_answered("slow bodies");
             EXPECT_EQ(client.send("GET", "/portal/portal.css").status, 200);
             trickling = false;
             trickle.join();
             StatusCounts statuses;
             for (RawConnection& connection : connections) {
                 connection.send(std::string_view(request).substr(sent));
                 ++statuses[status_of(connection.read_to_end())];
             }
             return statuses;
         },
         {{405, 70}}},
        // One user's parallel tests of an integration whose two endpoints never answer: two run, each
        // ended with its endpoints by the request's total time bound; the rest are turned away at once.
        {"parallel integration calls against endpoints that never answer",
         [&] {
             configure({"/slow", "/slow"});
             constexpr int flood = 70;
             StatusCounts statuses;
             std::mutex counting;
             std::condition_variable counted;
             std::vector<std::thread> threads;
             for (int index = 0; index < flood; ++index)
                 threads.emplace_back([&] {
                     Reply reply = integration("test");
                     std::lock_guard lock(counting);
                     ++statuses[reply.status];
                     if (reply.status == 429) {
                         EXPECT_EQ(reply.header("retry-after"), "10");
                     }
                     if (reply.status == 502) {
                         EXPECT_EQ(reply.body["code"], "UPSTREAM_ERROR");
                         EXPECT_NE(reply.text.find("did not finish within 10 seconds in all"), std::string::npos) << reply.text;
                     }
                     counted.notify_all();
                 });
             {
                 std::unique_lock lock(counting);
                 counted.wait_for(lock, std::chrono::seconds(60), [&] { return statuses.count(429) && statuses[429] == flood - 2; });
             }
             expect_other_user_answered("an integration flood");
             for (std::thread& thread : threads) thread.join();
             return statuses;
         },
         {{429, 68}, {502, 2}}},
        // 8 MiB of empty objects: counted in full, one kept (they all share one key).
        {"a response of 2,700,000 empty objects",
         [&] {
             configure({"/empty-objects"});
             Reply tested = integration("test");
             EXPECT_EQ(tested.body["results"][0]["rows"], empty_objects) << tested.text;
             Reply synced = integration("sync");
             EXPECT_EQ(synced.body["results"][0]["received"], empty_objects) << synced.text;
             EXPECT_EQ(synced.body["results"][0]["stored"], 1);
             EXPECT_EQ(synced.body["results"][0]["truncated"], true);
             return StatusCounts{{tested.status, 1}} + StatusCounts{{synced.status, 1}};
         },
         {{200, 2}}},
        // Records past the organisation's quota are refused with their endpoint, in a sync and as single
        // documents; records that replace stored ones take no new room.
        {"records beyond the organisation's quota",
         [&] {
             configure({"/records?from=0&count=1000", "/records?from=1000&count=1000"});
             Reply over = integration("sync");
             EXPECT_EQ(over.body["results"][0]["stored"], 1000) << over.text;
             EXPECT_EQ(over.body["results"][1]["ok"], false);
             EXPECT_EQ(over.body["results"][1]["error"],
                       "The organisation keeps 1001 records (1 MiB); it may keep at most 1500 records, so these were not stored.");
             configure({"/records?from=0&count=1000", "/records?from=1000&count=499"});
             Reply full = integration("sync");
             EXPECT_EQ(full.body["results"][0]["stored"], 1000) << full.text;
             EXPECT_EQ(full.body["results"][1]["stored"], 499);
             nlohmann::json record = {{"integration_id", "file_x"}, {"endpoint_id", "x.csv"}, {"source_type", "csv"}, {"data_type", "rows"},
                                      {"organisation_id", organisation}, {"raw_data", "{}"}, {"record_key", "x_row_0"},
                                      {"label", "x - Row"}, {"synced_at", "2026-01-01T00:00:00.000Z"}};
             Reply one_more = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", record}},
                                        attacker.session());
             EXPECT_EQ(one_more.body["type"], "stored_records_full") << one_more.text;
             return StatusCounts{{over.status, 1}} + StatusCounts{{full.status, 1}} + StatusCounts{{one_more.status, 1}};
         },
         {{200, 2}, {413, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.attack(), c.expected) << c.name;
        expect_other_user_answered(c.name);
    }
    expect_database_intact(service);
}

}  // namespace halvex::test
