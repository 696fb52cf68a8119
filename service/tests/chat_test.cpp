/*
 * Drives the chat endpoints of a running service over HTTP and compares what was streamed with
 * what can be read back afterwards. The fixture signs up a user, creates an organisation and
 * stores five orders, so answers, record counts and token totals can be predicted exactly. A test
 * then posts a question, splits the event stream into JSON events, takes the conversation id from
 * the final event and uses it to continue, list, rename, stop or delete that conversation. Dates
 * are relative to the current month, because the questions say "last month".
 */
#include <httplib.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "core/clock.h"
#include "storage/database.h"
#include "support/chat_events.h"
#include "support/service_test.h"
#include "usage/usage_store.h"

namespace halvex::test {

namespace {

// "YYYY-MM-15" of the month `back` months before the current one (UTC).
std::string mid_month(int back) {
    std::time_t seconds = std::time(nullptr);
    std::tm today{};
    gmtime_r(&seconds, &today);
    // tm_mon counts from 0, hence the + 1. The result can be zero or negative, and the loop below
    // borrows years until it is a real month: in January 2026 with back = 2, 1 - 2 gives -1, which
    // becomes month 11 of 2025 and so "2025-11-15".
    int month = today.tm_mon + 1 - back, year = today.tm_year + 1900;
    while (month < 1) month += 12, --year;
    // Ten characters and the terminator fit; snprintf would cut anything longer rather than write
    // past the end.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-15", year, month);
    return text;
}

// "November 2026" of the month `back` months before this one.
std::string month_name(int back) {
    static const char* names[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"};
    // Built on mid_month so that the name follows the same year wrap as the stored dates, and
    // expected answers cannot drift from the data.
    std::string day = mid_month(back);
    // Characters 5 and 6 are the month and the first four are the year: "2025-11-15" gives 11,
    // index 10, "November 2025". stoi reads base 10, so the leading zero of "08" does no harm.
    return std::string(names[std::stoi(day.substr(5, 2)) - 1]) + " " + day.substr(0, 4);
}

}  // namespace

// Gives each test a new user whose organisation holds five orders. Tests rely on those exact rows:
// last month has 3 of the 5 records and sums to 10 + 20 + 30.5 = 60.50, and the month before it
// has 1. Adding or changing a row here breaks the figures expected further down.
class ChatTest : public ServiceTest {
protected:
    void SetUp() override {
        // The order matters: the organisation is created for this user, and store_record writes
        // the organisation's id into every row it stores.
        user = sign_up(client);
        organisation = create_organisation(client, user);
        // Three orders last month, one two months ago, one this month.
        for (const auto& [date, amount] : std::vector<std::pair<std::string, std::string>>{
                 {mid_month(1), "10"}, {mid_month(1), "20"}, {mid_month(1), "30.5"}, {mid_month(2), "99"}, {mid_month(0), "5"}})
            store_record({{"order_date", date}, {"amount", amount}});
    }

    // Stores one row as an integration_data document, the way an imported CSV row is represented:
    // the row itself goes in as JSON text under raw_data, with its origin and organisation in
    // fields beside it.
    void store_record(const nlohmann::json& row) {
        // Static, so the number keeps rising across rows and across tests in the same process, and
        // no two stored rows share a record_key.
        static int index = 0;
        nlohmann::json data = {{"integration_id", "file_orders"}, {"endpoint_id", "csv_orders.csv"}, {"source_type", "csv"},
                               {"data_type", "orders"},           {"organisation_id", organisation},  {"raw_data", row.dump()},
                               {"record_key", "orders_row_" + std::to_string(index++)}, {"label", "orders - Row"},
                               {"synced_at", iso8601(now_ms())}};
        // Documents are written with the user's session, while the chat calls below use the JWT.
        // "unique()" leaves the choice of the document id to the service.
        Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}},
                                 user.session());
        // A failed assertion leaves just this helper, so the loop in SetUp goes on to the next
        // row; googletest then skips the test body because set-up had a fatal failure.
        ASSERT_EQ(stored.status, 201) << stored.text;
    }

    // Posts a question that is valid as it stands, with `extra` laid over it. update() replaces
    // whole top-level values, so a test names just the fields it wants to differ, and a null
    // conversationId starts a new conversation.
    Reply ask(const nlohmann::json& extra, const TestUser& asker) {
        nlohmann::json body = {{"message", "How many orders did we have last month?"}, {"source", "halvex-agent"}, {"mode", "agent"},
                               {"workspaceId", "all"}, {"conversationId", nullptr}};
        body.update(extra);
        return client.api("POST", "/ai/chat", asker.jwt, body);
    }
    Reply ask(const nlohmann::json& extra = nlohmann::json::object()) { return ask(extra, user); }

    // Reads the organisation's running total from the service. It counts all turns so far, so
    // tests compare it with a sum or with an earlier reading; a reply without the number makes
    // get() throw and fails the test.
    std::int64_t tokens_used() {
        return client.api("GET", "/ai/usage?organisationId=" + organisation, user.jwt).body["tokensUsed"].get<std::int64_t>();
    }

    TestUser user;
    std::string organisation;
};

// Follows one question through everything it leaves behind: the event stream, the usage counter,
// the stored exchange and the conversation list, which must all agree with each other.
TEST_F(ChatTest, AgentModeStreamsItsWorkAndStoresTheExchange) {
    Reply reply = ask();
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.header("content-type"), "text/event-stream");
    auto events = events_of(reply.text);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["type"], "thinking");
    auto plans = of_type(events, "plan.created");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0]["maxIterations"], 6);
    EXPECT_FALSE(plans[0]["tools"].empty());
    std::vector<std::string> progress;
    // Tool and status are joined into one string per event, so the comparison below checks order,
    // number and pairing of the steps at once.
    for (const auto& event : of_type(events, "tool.progress")) progress.push_back(event["tool"].get<std::string>() + " " + event["status"].get<std::string>());
    EXPECT_EQ(progress, (std::vector<std::string>{"query_records started", "query_records completed", "compare_periods started",
                                                  "compare_periods completed"}));
    ASSERT_EQ(of_type(events, "finding.created").size(), 1u);
    EXPECT_EQ(of_type(events, "finding.created")[0]["severity"], "high");
    EXPECT_GT(of_type(events, "token").size(), 5u) << "the answer arrives in pieces";
    std::string answer = answer_text(events);
    // rfind with position 0 can match at the very start alone, which makes it a "starts with"
    // test; it is used this way throughout.
    EXPECT_EQ(answer.rfind("**3 orders**.", 0), 0u) << answer;
    EXPECT_NE(answer.find("Orders, " + month_name(1) + " (by order date), in orders: 3 of 5 records."), std::string::npos) << answer;
    EXPECT_EQ(events.back()["richResponse"]["query"]["dataset"], "orders");

    // Fatal, since the fields read from here on belong to the final event.
    ASSERT_EQ(events.back()["type"], "complete");
    const nlohmann::json& complete = events.back();
    std::string id = complete["conversationId"];
    EXPECT_EQ(complete["sources"][0]["name"], "orders");
    std::int64_t tokens = complete["usage"]["totalTokens"];
    // Tokens are estimated as a quarter of the length, rounded up, for question and answer
    // separately. The default question has 39 characters, so it costs (39 + 3) / 4 = 10; an answer
    // of 101 bytes would add (101 + 3) / 4 = 26, making 36. Changing the default message in ask()
    // means changing the 39.
    EXPECT_EQ(tokens, (39 + 3) / 4 + (static_cast<std::int64_t>(answer.size()) + 3) / 4);
    EXPECT_TRUE(complete["elapsedMs"].is_number());
    EXPECT_EQ(complete["richResponse"]["components"][0]["value"], "3");
    // The organisation is new, so its total is exactly this one turn.
    EXPECT_EQ(tokens_used(), tokens);

    Reply messages = client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt);
    ASSERT_EQ(messages.status, 200);
    ASSERT_EQ(messages.body["data"].size(), 1u);
    const nlohmann::json& exchange = messages.body["data"][0];
    EXPECT_EQ(exchange["query"], "How many orders did we have last month?");
    // The stored answer must equal the streamed pieces joined together, not merely resemble them.
    EXPECT_EQ(exchange["answer"], answer);
    EXPECT_EQ(exchange["usage"]["totalTokens"], tokens);
    EXPECT_EQ(exchange["richResponse"], complete["richResponse"]);
    Reply listed = client.api("GET", "/ai/chat/conversations?source=halvex-agent", user.jwt);
    ASSERT_EQ(listed.body["data"].size(), 1u);
    EXPECT_EQ(listed.body["data"][0]["id"], id);
    EXPECT_EQ(listed.body["data"][0]["name"], "How many orders did we have last month?");
    EXPECT_EQ(listed.body["data"][0]["source"], "halvex-agent");
}

// Contrasts the two modes: chat mode may send no plan or tool events at all, while agent mode
// follows the maxIterations stored for the organisation.
TEST_F(ChatTest, ChatModeIsOnePassAndTheStepBudgetComesFromAgentSettings) {
    auto chat = events_of(ask({{"mode", "chat"}}).text);
    for (const auto& event : chat)
        EXPECT_TRUE(event["type"] == "thinking" || event["type"] == "conversation.started" || event["type"] == "token" || event["type"] == "complete")
            << event;
    EXPECT_EQ(answer_text(chat).rfind("**3 orders**", 0), 0u);

    // The questions asked here carry no organisationId, so the service has to find this setting
    // through the user.
    client.api("POST", "/settings", user.jwt, nlohmann::json{{"organisationId", organisation}, {"settingKey", "agent_settings"}, {"settingValue", {{"maxIterations", 1}}}});
    auto agent = events_of(ask().text);
    EXPECT_EQ(of_type(agent, "plan.created")[0]["maxIterations"], 1);
    // With a budget of one step a single tool starts, where the default run uses two, and the
    // stream must still end in a complete answer.
    EXPECT_EQ(of_type(agent, "tool_start").size(), 1u);
    EXPECT_EQ(agent.back()["type"], "complete");
}

// Checks that a second question joins the same conversation, then tries each way into it as
// another user.
TEST_F(ChatTest, ConversationsContinueAndBelongToTheirUserOnly) {
    std::string id = events_of(ask().text).back()["conversationId"];
    auto second = events_of(ask({{"conversationId", id}, {"message", "What was the total amount last month?"}}).text);
    EXPECT_EQ(second.back()["conversationId"], id);
    // 10 + 20 + 30.5, shown with two decimals.
    EXPECT_NE(answer_text(second).find("**60.50**"), std::string::npos) << answer_text(second);
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt).body["data"].size(), 2u);

    TestUser other = sign_up(client, "Other");
    // Someone else's conversation answers 404, the same as an id that does not exist, so the reply
    // does not reveal that it is there.
    EXPECT_EQ(ask({{"conversationId", id}}, other).status, 404);
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + id, other.jwt).status, 404);
    EXPECT_EQ(client.api("POST", "/ai/chat/conversations/" + id + "/name", other.jwt, nlohmann::json{{"name", "Mine"}}).status, 404);
    EXPECT_EQ(client.api("DELETE", "/ai/chat/conversations/" + id, other.jwt).status, 404);
    EXPECT_TRUE(client.api("GET", "/ai/chat/conversations?source=all", other.jwt).body["data"].empty());
    // The other user asks for documents filtered by the first user's id. The filter is accepted
    // but must not widen what the caller can see, so the list comes back empty.
    std::string foreign_query = queries({{{"method", "equal"}, {"attribute", "userId"}, {"values", {user.id}}}});
    Reply foreign = client.api("GET", "/databases/" + database_id + "/collections/ai_conversations/documents" + foreign_query, other.jwt);
    EXPECT_TRUE(foreign.body["documents"].empty()) << foreign.text;
    // Still two exchanges: the refused question added nothing and the refused delete removed
    // nothing.
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt).body["data"].size(), 2u);
}

// Uses two conversations from different sources, created agent first and portal second, so that
// newest-first order and source filters can be told apart.
TEST_F(ChatTest, HistoryIsListedRenamedQueriedAndDeleted) {
    std::string agent = events_of(ask().text).back()["conversationId"];
    std::string portal = events_of(ask({{"source", "chat"}, {"message", "Summarise my data sources"}}).text).back()["conversationId"];
    // Returns the ids in the order the service lists them. The filter is encoded because the cases
    // contain commas, spaces and an asterisk.
    auto ids = [this](const std::string& filter) {
        Reply listed = client.api("GET", "/ai/chat/conversations?source=" + url_encode(filter), user.jwt);
        std::vector<std::string> list;
        for (const auto& entry : listed.body["data"]) list.push_back(entry["id"]);
        return list;
    };
    EXPECT_EQ(ids("chat,halvex-agent"), (std::vector<std::string>{portal, agent}));
    // Blanks around a source name are ignored.
    EXPECT_EQ(ids(" chat "), std::vector<std::string>{portal});
    EXPECT_EQ(ids("*"), (std::vector<std::string>{portal, agent}));
    EXPECT_TRUE(ids("feed").empty());

    // A name of blanks is refused, whereas blanks around a real name are cut off: " Orders check "
    // is read back below as "Orders check".
    EXPECT_EQ(client.api("POST", "/ai/chat/conversations/" + agent + "/name", user.jwt, nlohmann::json{{"name", "  "}}).status, 400);
    Reply renamed = client.api("POST", "/ai/chat/conversations/" + agent + "/name", user.jwt, nlohmann::json{{"name", " Orders check "}});
    ASSERT_EQ(renamed.status, 200) << renamed.text;

    // The history client's document query: userId, source (one or several), newest first, limit 500.
    auto documents = [this](const nlohmann::json& sources) {
        std::string path = "/databases/" + database_id + "/collections/ai_conversations/documents?";
        std::vector<nlohmann::json> list = {{{"method", "equal"}, {"attribute", "userId"}, {"values", {user.id}}},
                                            {{"method", "equal"}, {"attribute", "source"}, {"values", sources}},
                                            {{"method", "orderDesc"}, {"attribute", "updatedAt"}},
                                            {{"method", "limit"}, {"values", {500}}}};
        // Each query goes out as its own queries[] parameter holding JSON text; %5B%5D is the
        // encoded pair of brackets.
        for (const auto& query : list) path += "queries%5B%5D=" + url_encode(query.dump()) + "&";
        return client.api("GET", path, user.jwt);
    };
    Reply both = documents({"chat", "halvex-agent"});
    ASSERT_EQ(both.status, 200) << both.text;
    ASSERT_EQ(both.body["documents"].size(), 2u);
    // The rename came after both questions, yet this conversation is still second when sorted by
    // updatedAt, so renaming must not count as an update.
    EXPECT_EQ(both.body["documents"][1]["$id"], agent);
    EXPECT_EQ(both.body["documents"][1]["name"], "Orders check");
    EXPECT_EQ(both.body["documents"][1]["userId"], user.id);
    EXPECT_EQ(documents({"halvex-agent"}).body["documents"].size(), 1u);
    EXPECT_EQ(client.api("GET", "/databases/other/collections/ai_conversations/documents", user.jwt).status, 404);

    ASSERT_EQ(client.api("DELETE", "/ai/chat/conversations/" + agent, user.jwt).status, 200);
    EXPECT_EQ(ids("all"), std::vector<std::string>{portal});
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + agent, user.jwt).status, 404);
}

// Sends requests that must be refused, then checks that none of them left a conversation behind.
TEST_F(ChatTest, RequestsAreCheckedBeforeAnyWork) {
    TestUser other = sign_up(client, "Other");
    std::string foreign_organisation = create_organisation(client, other, "Globex");
    // Each body is laid over the valid default question, so one field alone is responsible for the
    // expected status.
    struct Case {
        std::string name;
        nlohmann::json body;
        int status;
    } cases[] = {
        {"blank message", {{"message", "  "}}, 400},
        {"someone else's user id", {{"user_id", other.id}}, 403},
        {"an organisation of others", {{"organisationId", foreign_organisation}}, 403},
        {"an unknown conversation", {{"conversationId", "nope"}}, 404},
        {"files that are not a list", {{"files", "a.csv"}}, 400},
        {"a file without content", {{"files", {{{"name", "a.csv"}}}}}, 400},
        {"a file that is not base64", {{"files", {{{"name", "a.csv"}, {"mimeType", "text/csv"}, {"base64", "%%%"}}}}}, 400},
    };
    for (const Case& c : cases) {
        Reply reply = ask(c.body);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.text;
        EXPECT_TRUE(reply.body["error"].is_string()) << c.name;
    }
    EXPECT_EQ(client.api("POST", "/ai/chat", "", nlohmann::json{{"message", "hi"}}).status, 401);
    EXPECT_EQ(client.api("GET", "/ai/chat/conversations?source=all", "").status, 401);
    // This is the proof of "before any work": had a refused request got as far as opening a
    // conversation, it would be listed here.
    EXPECT_TRUE(client.api("GET", "/ai/chat/conversations?source=all", user.jwt).body["data"].empty());
}

TEST_F(ChatTest, ExhaustedCreditsAnswer402) {
    {
        // Opens the running service's own database file to book usage directly. The block ends the
        // test's handle on it before the service is asked.
        Database database(service.data_dir() / "halvex.db");
        UsageStore(database).add_tokens(organisation, 250'000, now_ms());
    }
    Reply reply = ask();
    EXPECT_EQ(reply.status, 402);
    EXPECT_EQ(reply.body["code"], "AI_CREDITS_EXHAUSTED");
    EXPECT_TRUE(reply.body["error"].is_string());
    // The refusal comes before a conversation is created, so the history stays empty.
    EXPECT_TRUE(client.api("GET", "/ai/chat/conversations?source=all", user.jwt).body["data"].empty());
}

namespace {

// Asks and leaves once `leave_when` appears in what has arrived; answers what arrived.
std::string ask_and_leave(ServiceProcess& service, const std::string& jwt, const std::string& leave_when) {
    // Uses httplib directly because the test must break off in the middle of a response and keep
    // the raw text received so far.
    httplib::Client http("127.0.0.1", service.port());
    httplib::Request request;
    request.method = "POST";
    request.path = "/api/ai/chat";
    request.headers = {{"Content-Type", "application/json"}, {"X-Appwrite-JWT", jwt}};
    request.body = nlohmann::json{{"message", "How many orders did we have last month?"}, {"mode", "agent"}}.dump();
    std::string received;
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        received.append(data, length);
        // Returning false makes httplib abandon the response. The search covers everything
        // received, not just the newest chunk, so a marker split over two chunks is still found.
        return received.find(leave_when) == std::string::npos;
    };
    // The result is ignored because breaking off is reported as an error. If the marker never
    // comes, the whole response is read and the caller's check on the text fails.
    http.send(request);
    return received;
}

}  // namespace

// Leaves once before any answer text and once in the middle of it, and expects the turn to be
// kept, counted and open to being marked as stopped in both cases.
TEST_F(ChatTest, AClientThatLeavesStopsTheWorkAndTheTurnIsKept) {
    struct Case {
        std::string name;
        // Matched against the raw event text, so it has to follow the JSON spelling; the second
        // case waits for the answer piece that begins with "orders".
        std::string leave_when;
        bool text_arrived;
    } cases[] = {
        {"while the agent works", "tool.progress", false},
        {"while the answer streams", "\"content\":\"orders", true},
    };
    // Grows over both cases, because they charge the same organisation and tokens_used() reports
    // its total.
    std::int64_t counted = 0;
    for (const Case& c : cases) {
        std::string received = ask_and_leave(service, user.jwt, c.leave_when);
        ASSERT_NE(received.find(c.leave_when), std::string::npos) << c.name;
        auto events = events_of(received);
        auto started = of_type(events, "conversation.started");
        ASSERT_EQ(started.size(), 1u) << c.name;
        std::string id = started[0]["conversationId"];
        // The agent notices at its next write; until then the exchange is still being written.
        Reply messages;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls at once and then every 20 ms until the exchange is no longer "streaming". After
        // ten seconds it gives up, and the status check below fails with the last state seen
        // instead of hanging.
        for (bool first = true;; first = false) {
            if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            messages = client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt);
            // The exchange must exist even while it is still being written, which is why its
            // absence is fatal here rather than a reason to poll again.
            ASSERT_EQ(messages.body["data"].size(), 1u) << c.name;
            if (messages.body["data"][0]["status"] != "streaming" || std::chrono::steady_clock::now() > deadline) break;
        }

        // The question and every piece that went out are kept, marked as interrupted, and counted.
        const nlohmann::json& exchange = messages.body["data"][0];
        EXPECT_EQ(exchange["query"], "How many orders did we have last month?");
        EXPECT_EQ(exchange["status"], "interrupted") << c.name;
        std::string kept = exchange["answer"];
        // A prefix check, not equality: the service may have written further pieces before it
        // noticed that the reader had gone.
        EXPECT_EQ(kept.rfind(answer_text(events), 0), 0u) << c.name << ": " << kept;
        EXPECT_EQ(!kept.empty(), c.text_arrived) << c.name;
        // Position 0 when text had arrived; npos for the case that left during the tool steps,
        // where nothing may be kept.
        EXPECT_EQ(kept.find("**3 orders**"), c.text_arrived ? 0u : std::string::npos) << c.name;
        counted += exchange["usage"]["totalTokens"].get<std::int64_t>();
        EXPECT_EQ(tokens_used(), counted) << c.name;

        // The user's Stop marks it; a finished answer or someone else's conversation cannot be.
        TestUser other = sign_up(client, "Other " + c.name);
        EXPECT_EQ(client.api("POST", "/ai/chat/conversations/" + id + "/stop", other.jwt).status, 404);
        Reply stopped = client.api("POST", "/ai/chat/conversations/" + id + "/stop", user.jwt);
        ASSERT_EQ(stopped.status, 200) << stopped.text;
        // Stopping also works after the connection is gone: it turns "interrupted" into "stopped".
        EXPECT_EQ(stopped.body["stopped"], true);
        EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt).body["data"][0]["status"], "stopped");
    }
    std::string finished = events_of(ask().text).back()["conversationId"];
    // A finished answer gives a normal reply with stopped = false, and its status stays
    // "complete".
    EXPECT_EQ(client.api("POST", "/ai/chat/conversations/" + finished + "/stop", user.jwt).body["stopped"], false);
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + finished, user.jwt).body["data"][0]["status"], "complete");
}

// Covers the three outcomes of `regenerate`: the last exchange is replaced when the message is the
// same, a new one is added when it differs, and a new conversation starts when no id is given.
TEST_F(ChatTest, RegenerateReplacesTheLastExchange) {
    auto first = events_of(ask().text);
    std::string id = first.back()["conversationId"];
    ask({{"conversationId", id}, {"message", "What was the total amount last month?"}});
    // Read after two turns, so that the difference afterwards is the regenerated answer alone.
    std::int64_t before = tokens_used();
    auto again = events_of(ask({{"conversationId", id}, {"message", "What was the total amount last month?"}, {"regenerate", true}}).text);
    ASSERT_EQ(again.back()["type"], "complete");
    EXPECT_EQ(again.back()["conversationId"], id);
    auto exchanges = client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt).body["data"];
    // Still two, where an ordinary question would have made three.
    ASSERT_EQ(exchanges.size(), 2u) << exchanges.dump();
    EXPECT_EQ(exchanges[0]["answer"], answer_text(first));
    EXPECT_EQ(exchanges[1]["answer"], answer_text(again));
    EXPECT_EQ(tokens_used(), before + again.back()["usage"]["totalTokens"].get<std::int64_t>()) << "the new answer still costs";

    // A last exchange that asked something else (its regenerated answer was never stored) stays.
    ask({{"conversationId", id}, {"message", "Summarise my data sources"}, {"regenerate", true}});
    // The message differs from the last stored question, so nothing is replaced and the count goes
    // from 2 to 3.
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + id, user.jwt).body["data"].size(), 3u);

    // Without a conversation to replace in, a regeneration is a new question.
    std::string fresh = events_of(ask({{"regenerate", true}}).text).back()["conversationId"];
    EXPECT_NE(fresh, id);
    EXPECT_EQ(client.api("GET", "/ai/chat/messages?conversationId=" + fresh, user.jwt).body["data"].size(), 1u);
}

// Searches two conversations of one user while another user has a similar one, so a result must
// both match the text and belong to the caller.
TEST_F(ChatTest, HistorySearchMatchesTitlesQuestionsAndAnswers) {
    std::string orders = events_of(ask().text).back()["conversationId"];
    std::string sources = events_of(ask({{"message", "Summarise my data sources"}}).text).back()["conversationId"];
    // The new title holds a percent sign, which the cases below need in order to show that search
    // text is taken literally.
    client.api("POST", "/ai/chat/conversations/" + sources + "/name", user.jwt, nlohmann::json{{"name", "Review 50% of Q3"}});
    TestUser other = sign_up(client, "Other");
    // Asks the same question as the first conversation; the exact id lists below would fail if
    // this one showed up.
    events_of(ask(nlohmann::json::object(), other).text);
    auto found = [this](const std::string& text) {
        Reply listed = client.api("GET", "/ai/chat/conversations?source=all&search=" + url_encode(text), user.jwt);
        std::vector<std::string> list;
        for (const auto& entry : listed.body["data"]) list.push_back(entry["id"]);
        return list;
    };
    struct Case {
        std::string search;
        std::vector<std::string> ids;
    } cases[] = {
        {"3 ORDERS", {orders}},            // a word of an answer, in any case
        {"summarise my", {sources}},       // a question
        {"50%", {sources}},                // a title; % is matched as itself
        {"5_%", {}},                       // as is _
        {"  ", {sources, orders}},         // blank: no filter
        {"nowhere to be found", {}},
    };
    // Compares whole lists, so extra hits and wrong order fail too; the blank search expects the
    // newer conversation first.
    for (const Case& c : cases) EXPECT_EQ(found(c.search), c.ids) << c.search;
    EXPECT_EQ(client.api("GET", "/ai/chat/conversations?search=" + std::string(201, 'x'), user.jwt).status, 400);
}

// Runs through messages that need a decision or a form before anything happens, next to similar
// ones that must get a plain answer.
TEST_F(ChatTest, TheAnalystAsksBeforeChangingDataAndForCredentialsInASecureForm) {
    struct Case {
        std::string message;
        std::string kind;  // empty: a plain answer
        std::string answer_start;
    };
    // The question about how the total "did change" is there to show that the word alone does not
    // call for approval. Its empty answer_start accepts any text, since an empty string matches at
    // position 0.
    const std::vector<Case> cases = {
        {"delete my sales data", "approval", "This would change or remove data"},
        {"Please rename the orders table", "approval", "This would change or remove data"},
        {"Approve: delete my sales data", "", "Approved: “delete my sales data”."},
        {"Cancel", "", "Cancelled — nothing was saved or changed."},
        {"Connect our Sage system for invoices", "integration_setup", "To connect Sage"},
        {"How did the total amount change last month?", "", ""},
        {"I saved the secure configuration for Shop API. Do not repeat any credentials.", "", "The configuration for **Shop API** is saved"},
    };
    for (const Case& test : cases) {
        // No conversationId is passed, so each message opens its own conversation: "Approve: ..."
        // and "Cancel" are understood from their wording, without an earlier question to refer to.
        auto events = events_of(ask({{"message", test.message}, {"mode", "chat"}}).text);
        ASSERT_FALSE(events.empty()) << test.message;
        const nlohmann::json& complete = events.back();
        ASSERT_EQ(complete["type"], "complete") << test.message;
        auto asked = of_type(events, "interaction.required");
        EXPECT_EQ(answer_text(events).rfind(test.answer_start, 0), 0u) << test.message << ": " << answer_text(events);
        if (test.kind.empty()) {
            EXPECT_TRUE(asked.empty()) << test.message;
            // The final event carries the interaction field even for a plain answer, as an
            // explicit null.
            EXPECT_TRUE(complete["interaction"].is_null()) << test.message;
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << test.message;
        EXPECT_EQ(asked[0]["kind"], test.kind);
        EXPECT_EQ(complete["interaction"]["kind"], test.kind);
        // A reopened conversation finds the question again in its history.
        Reply messages = client.api("GET", "/ai/chat/messages?conversationId=" + complete["conversationId"].get<std::string>(), user.jwt);
        EXPECT_EQ(messages.body["data"][0]["richResponse"]["interaction"], complete["interaction"]) << test.message;
    }

    // The table above ran in chat mode; these two use the default agent mode, which must ask in
    // the same way.
    auto approval = of_type(events_of(ask({{"message", "delete my sales data"}}).text), "interaction.required");
    ASSERT_EQ(approval.size(), 1u);
    // The first option repeats the request behind "Approve: ", so sending it back as a message
    // gives exactly the text of the approval case in the table.
    EXPECT_EQ(approval[0]["options"], (nlohmann::json{"Approve: delete my sales data", "Cancel"}));
    auto setup = of_type(events_of(ask({{"message", "Connect our Sage system for invoices at https://sage.example.com/api/invoices."}}).text),
                         "interaction.required");
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0]["integration"]["type"], "sage");
    EXPECT_EQ(setup[0]["integration"]["grantType"], "password");
    EXPECT_EQ(setup[0]["integration"]["dataType"], "invoices");
    // The full stop that ends the sentence must not become part of the address.
    EXPECT_EQ(setup[0]["integration"]["dataUrl"], "https://sage.example.com/api/invoices");
}

// The hard kill discards whatever the service held in memory, so the follow-up can be understood
// only from what was stored with the conversation.
TEST_F(ChatTest, FollowUpsBuildOnTheConversationsLastQueryAlsoAfterARestart) {
    std::string id = events_of(ask().text).back()["conversationId"];
    service.kill_hard();
    service.start();
    // A new client is built from the port the service has after the restart; the fixture's ask()
    // is bypassed because it uses the earlier client.
    ServiceClient restarted(service.port());
    nlohmann::json follow_up = {{"message", "and the month before?"}, {"mode", "agent"}, {"conversationId", id}};
    std::string answer = answer_text(events_of(restarted.api("POST", "/ai/chat", user.jwt, follow_up).text));
    // "The month before" is counted from last month, so it means two months ago, where the single
    // order of 99 lies: 1 of 5 records.
    EXPECT_NE(answer.find("Orders, " + month_name(2) + " (by order date), in orders: 1 of 5 records."), std::string::npos) << answer;
    // Without the conversation the same words are no question of their own.
    follow_up.erase("conversationId");
    std::string alone = answer_text(events_of(restarted.api("POST", "/ai/chat", user.jwt, follow_up).text));
    // The record count appears in answers that ran a query, so its absence shows that the bare
    // phrase did not start one.
    EXPECT_EQ(alone.find("of 5 records"), std::string::npos) << alone;
}

}  // namespace halvex::test
