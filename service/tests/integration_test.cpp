/*
 * Runs the integration routes end to end against a real service process. The fixture serves a
 * token URL and several data endpoints from a local HTTP server, signs up a user and creates a
 * workspace; a test then stores a configuration through the settings route and calls test, sync or
 * sync-knowledge. Outcomes are read from the replies, the stored records, the knowledge documents
 * and the log. A shared counter of answered order requests is added to the totals, so a test can
 * tell the values of one fetch from those of another.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/chat_events.h"
#include "support/loopback_endpoint.h"
#include "support/profile_arguments.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// Distinctive texts that the local server demands and that the failure test later searches for in
// replies, a knowledge file and the log. They must stay unlike any ordinary output, or those
// searches would match by accident.
const std::string client_secret = "cs-7f3a9d1e-very-secret";
const std::string api_key = "ak-41be08-not-for-logs";
const std::string access_token = "at-5c1d2e3f";

// The default profile plus a short timeout, so that an endpoint that never answers fails fast.
std::vector<std::string> short_timeout_profile() {
    return profile_arguments("integration-test", "INTEGRATION_HOSTS=loopback\nINTEGRATION_TIMEOUT_SECONDS=1");
}

// The total is a double, so it is written with a decimal point: 22 appears as 22.0 in the
// knowledge document.
nlohmann::json order(int id, double total) { return {{"id", id}, {"customer", "C" + std::to_string(id)}, {"total", total}}; }

}  // namespace

// A workspace with one integration whose endpoints are served by a loopback HTTP server with an OAuth
// token URL (client credentials) and an API key check.
class IntegrationTest : public ::testing::Test {
protected:
    // The fixture's members are built before this runs, so the service is available for the
    // sign-up at the end. The routes are registered before the server starts, and the user must
    // exist before a workspace can be created for them.
    void SetUp() override {
        endpoint.server.Post("/oauth/token", [](const httplib::Request& request, httplib::Response& response) {
            bool valid = request.get_param_value("grant_type") == "client_credentials" && request.get_param_value("client_id") == "halvex" &&
                         request.get_param_value("client_secret") == client_secret;
            if (!valid) {
                response.status = 401;
                // The refusal echoes the request body with the submitted secret in it. A service
                // that passed this upstream text on to its caller or its log would fail the
                // searches in the failure test.
                response.set_content(R"({"error":"invalid_client","echo":")" + request.body + "\"}", "application/json");
                return;
            }
            response.set_content(nlohmann::json{{"access_token", access_token}, {"token_type", "Bearer"}}.dump(), "application/json");
        });
        // Demands both the bearer token and the API key, so a successful fetch proves that the
        // token was obtained and that both headers were sent. It is copied into the handlers
        // because this local variable is gone by the time they run.
        auto authorised = [](const httplib::Request& request) {
            return request.get_header_value("Authorization") == "Bearer " + access_token && request.get_header_value("X-API-Key") == api_key;
        };
        endpoint.server.Get("/orders", [this, authorised](const httplib::Request& request, httplib::Response& response) {
            if (!authorised(request)) {
                response.status = 401;
                return;
            }
            // Counted only after the credentials are accepted. The first fetch returns totals of
            // 11, 21 and 31, the second 12, 22 and 32.
            ++order_calls;
            nlohmann::json data = nlohmann::json::array();
            for (int id = 1; id <= 3; ++id) data.push_back(order(id, id * 10.0 + order_calls));
            response.set_content(nlohmann::json{{"data", data}}.dump(), "application/json");
        });
        endpoint.server.Post("/items", [authorised](const httplib::Request& request, httplib::Response& response) {
            if (!authorised(request)) response.status = 401;
            else response.set_content(R"({"result":{"items":[{"sku":"A"},{"sku":"B"}]}})", "application/json");
        });
        endpoint.server.Get("/many", [](const httplib::Request&, httplib::Response& response) {
            nlohmann::json data = nlohmann::json::array();
            // Five records more than the limit of 1000 per endpoint.
            for (int id = 0; id < 1005; ++id) data.push_back({{"id", id}});
            response.set_content(nlohmann::json{{"data", data}}.dump(), "application/json");
        });
        endpoint.server.Get("/object", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"data":{"id":1}})", "application/json");
        });
        // Serves the timeout case, which relies on the hold lasting longer than the one second the
        // profile allows.
        endpoint.server.Get("/slow", [this](const httplib::Request&, httplib::Response&) { endpoint.hold(); });
        endpoint.start();
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    // The defaults suit the endpoints that answer a GET with their list under "data"; /items needs
    // POST and "result.items" instead.
    nlohmann::json endpoint_config(const std::string& id, const std::string& label, const std::string& path, const std::string& method = "GET",
                                   const std::string& response_path = "data") {
        return {{"id", id},        {"label", label},         {"dataUrl", endpoint.url(path)}, {"method", method},
                {"headers", nlohmann::json::array()}, {"dataType", "orders"}, {"responsePath", response_path}};
    }

    // Stores a list holding this one integration, so a second call puts a new configuration in
    // place of the earlier one under the same id. The ASSERT at the end leaves only this helper
    // when it fails; the calling test carries on.
    void configure(const std::vector<nlohmann::json>& endpoints, const std::string& secret = client_secret,
                   const nlohmann::json& settings = nlohmann::json::object()) {
        nlohmann::json integration = {{"id", "int01"},          {"name", "Orders API"},         {"type", "custom"},
                                      {"grantType", "client_credentials"}, {"tokenUrl", endpoint.url("/oauth/token")},
                                      {"clientId", "halvex"},   {"clientSecret", secret},       {"apiKey", api_key},
                                      {"username", ""},         {"password", ""},               {"scope", ""},
                                      {"endpoints", endpoints}, {"enabled", true}};
        // Merged last, so a value in settings overrides the member of the same name set above.
        integration.update(settings);
        Reply stored = client.api("POST", "/settings", user.jwt,
                                  nlohmann::json{{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"},
                                                 {"settingValue", nlohmann::json::array({integration})}});
        ASSERT_EQ(stored.status, 200) << stored.text;
    }

    // The body names no workspace, so the service has to work it out from the signed-in user.
    Reply call(const std::string& operation, const std::string& integration_id = "int01") {
        return client.api("POST", "/integrations/" + operation, user.jwt, nlohmann::json{{"integrationId", integration_id}});
    }

    nlohmann::json stored_records() {
        nlohmann::json query = {{"method", "equal"}, {"attribute", "organisation_id"}, {"values", {organisation}}};
        // The limit lies well above the 1000 records of the largest test, so the sizes compared
        // are those of the full list.
        nlohmann::json limit = {{"method", "limit"}, {"values", {5000}}};
        Reply listed = client.v1("GET", documents_path + "integration_data/documents" + queries({query, limit}), std::nullopt, user.session());
        // EXPECT is used because ASSERT contains a plain return and does not compile in a function
        // that returns a value.
        EXPECT_EQ(listed.status, 200) << listed.text;
        return listed.body["documents"];
    }

    // The documents of the user's knowledge dataset, newest first.
    nlohmann::json knowledge_documents(const std::string& dataset_id) {
        Reply listed = client.api("POST", "/agent/knowledge", user.jwt,
                                  nlohmann::json{{"action", "listDocuments"}, {"datasetId", dataset_id}, {"maxDocuments", 100}});
        EXPECT_EQ(listed.status, 200) << listed.text;
        return listed.body["data"];
    }

    // Reads the stored file directly from the service's data directory instead of through a route.
    // The file is named by the document's id, and one that cannot be opened reads as empty text.
    std::string knowledge_file(const std::string& document_id) {
        std::ifstream file(service.data_dir() / "knowledge" / document_id);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The order of these members matters. They are destroyed in reverse, so the endpoint outlives
    // the service that may still be calling it, and the client needs the port of a service that
    // already exists. Each test gets a fresh fixture, so the counter starts at 0 every time.
    LoopbackEndpoint endpoint;
    // Atomic because the handler raises it on a server thread while the test reads it on its own.
    std::atomic<int> order_calls{0};
    ServiceProcess service{short_timeout_profile()};
    ServiceClient client{service.port()};
    TestUser user;
    std::string organisation;
};

TEST_F(IntegrationTest, TestCountsTheRecordsOfEveryEndpoint) {
    configure({endpoint_config("e1", "Sales orders", "/orders"), endpoint_config("e2", "Items", "/items", "POST", "result.items")});
    Reply tested = call("test");
    ASSERT_EQ(tested.status, 200) << tested.text;
    ASSERT_EQ(tested.body["results"].size(), 2u);
    EXPECT_EQ(tested.body["results"][0]["endpoint"], "Sales orders");
    EXPECT_EQ(tested.body["results"][0]["rows"], 3);
    // Only the type is checked, as the duration differs from run to run.
    EXPECT_TRUE(tested.body["results"][0]["elapsedMs"].is_number_integer());
    EXPECT_EQ(tested.body["results"][1]["endpoint"], "Items");
    EXPECT_EQ(tested.body["results"][1]["rows"], 2);
    EXPECT_TRUE(stored_records().empty()) << "a test stores nothing";
}

TEST_F(IntegrationTest, FetchingTwiceUpdatesTheRecordsInsteadOfAddingCopies) {
    configure({endpoint_config("e1", "Sales orders", "/orders")});
    Reply first = call("sync");
    ASSERT_EQ(first.status, 200) << first.text;
    // Compares the whole result, so a field added to the reply has to be added here too.
    EXPECT_EQ(first.body["results"], (nlohmann::json::parse(R"([{"endpointId":"e1","ok":true,"stored":3,"received":3,"limit":1000,"truncated":false}])")));
    EXPECT_FALSE(first.body["syncedAt"].get<std::string>().empty());

    Reply second = call("sync");
    ASSERT_EQ(second.status, 200) << second.text;
    // Counts the records written, not the new ones: all three existed already.
    EXPECT_EQ(second.body["results"][0]["stored"], 3);
    nlohmann::json records = stored_records();
    ASSERT_EQ(records.size(), 3u);
    std::set<std::string> keys;
    for (const nlohmann::json& record : records) {
        keys.insert(record["record_key"].get<std::string>());
        EXPECT_EQ(record["integration_id"], "int01");
        EXPECT_EQ(record["endpoint_id"], "e1");
        EXPECT_EQ(record["source_type"], "custom");
        EXPECT_EQ(record["data_type"], "orders");
        // The record is stored as JSON text inside a string field and has to be parsed before its
        // members can be compared.
        nlohmann::json raw = nlohmann::json::parse(record["raw_data"].get<std::string>());
        // The second fetch's values replaced the first's.
        EXPECT_EQ(raw["total"], raw["id"].get<int>() * 10.0 + 2) << raw.dump();
    }
    // The keys come from each order's id, which stays the same between fetches while the total
    // changes; that is what makes the second sync an update.
    EXPECT_EQ(keys, (std::set<std::string>{"id:1", "id:2", "id:3"}));
}

TEST_F(IntegrationTest, QuestionsSeeTheRecordsOfTheLatestSync) {
    configure({endpoint_config("e1", "Sales orders", "/orders")});
    // Syncs and then asks the same question, so a difference between two answers can come only
    // from the newly fetched values.
    auto total_after_sync = [this] {
        Reply synced = call("sync");
        EXPECT_EQ(synced.status, 200) << synced.text;
        Reply reply = client.api("POST", "/ai/chat", user.jwt,
                                 nlohmann::json{{"message", "What is the sum of total in Sales orders?"}, {"mode", "chat"}, {"organisationId", organisation}});
        EXPECT_EQ(reply.status, 200) << reply.text.substr(0, 300);
        return answer_text(events_of(reply.text));
    };
    // Each sync replaces the totals (10, 20, 30 plus the number of the fetch).
    std::string first = total_after_sync();
    // 11 + 21 + 31 is 63 after the first sync and 12 + 22 + 32 is 66 after the second. Had the
    // second sync added copies, the sum would be 129.
    EXPECT_NE(first.find("**63**"), std::string::npos) << first;
    std::string second = total_after_sync();
    EXPECT_NE(second.find("**66**"), std::string::npos) << second;
}

TEST_F(IntegrationTest, StoresAtMostTheLimitPerEndpointAndSaysSo) {
    configure({endpoint_config("e1", "Many", "/many")});
    Reply synced = call("sync");
    ASSERT_EQ(synced.status, 200) << synced.text;
    EXPECT_EQ(synced.body["results"][0]["stored"], 1000);
    EXPECT_EQ(synced.body["results"][0]["received"], 1005);
    EXPECT_EQ(synced.body["results"][0]["truncated"], true);
    EXPECT_EQ(stored_records().size(), 1000u);

    // What is not kept does not reach the knowledge base either, and the sync says so.
    Reply knowledge = call("sync-knowledge");
    ASSERT_EQ(knowledge.status, 200) << knowledge.text;
    EXPECT_EQ(knowledge.body["created"], 1000);
    // 1005 received less 1000 kept leaves 5, which are reported as failed so that created and
    // failed still add up to the total.
    EXPECT_EQ(knowledge.body["failed"], 5);
    EXPECT_EQ(knowledge.body["total"], 1005);
    EXPECT_EQ(knowledge.body["results"][0]["truncated"], true);
}

// Each case pairs one failing endpoint with a working one and runs all three operations on them.
// Two cases put the API key in the URL's query, so the expected messages, which show only the host
// or the URL without its query, also check that the query is cut. The wrong secret contains the
// real one, so the same search finds either.
TEST_F(IntegrationTest, EachFailureIsReportedPerEndpointWithoutAnyCredential) {
    struct Case {
        std::string name;
        nlohmann::json endpoint;
        std::string secret;
        std::string error;
    } cases[] = {
        {"token refused", endpoint_config("e1", "Sales orders", "/orders"), "wrong-" + client_secret,
         "The token URL " + endpoint.url("/oauth/token") + " answered 401 Unauthorized; check the client credentials and grant type."},
        {"timeout", endpoint_config("e1", "Slow", "/slow?api_key=" + api_key), client_secret, "127.0.0.1 did not answer within 1 seconds."},
        {"not a list", endpoint_config("e1", "Object", "/object"), client_secret,
         "The response holds an object at \"data\", not a list of records."},
        {"missing route", endpoint_config("e1", "", "/absent?key=" + api_key), client_secret,
         "The endpoint " + endpoint.url("/absent") + " answered 404 Not Found."},
    };
    for (const Case& c : cases) {
        configure({c.endpoint, endpoint_config("e2", "Items", "/items", "POST", "result.items")}, c.secret);
        Reply synced = call("sync");
        // A sync succeeds as a request even when an endpoint fails; the failure is found in that
        // endpoint's result.
        ASSERT_EQ(synced.status, 200) << c.name << ": " << synced.text;
        const nlohmann::json& failed = synced.body["results"][0];
        EXPECT_EQ(failed["ok"], false) << c.name;
        EXPECT_EQ(failed["stored"], 0) << c.name;
        EXPECT_EQ(failed["error"], c.error) << c.name;
        // The other endpoint stands on its own, unless the token itself failed.
        EXPECT_EQ(synced.body["results"][1]["ok"], c.name != "token refused") << c.name;

        // Syncing to knowledge counts a failed endpoint as one failed record and still writes the other.
        Reply knowledge = call("sync-knowledge");
        ASSERT_EQ(knowledge.status, 200) << c.name << ": " << knowledge.text;
        // A refused token stops both endpoints, giving 0 created, 2 failed and 2 in total.
        // Otherwise the two items are created and one endpoint fails, giving 2, 1 and 3.
        bool token_refused = c.name == "token refused";
        EXPECT_EQ(knowledge.body["created"], token_refused ? 0 : 2) << c.name;
        EXPECT_EQ(knowledge.body["failed"], token_refused ? 2 : 1) << c.name;
        EXPECT_EQ(knowledge.body["total"], token_refused ? 2 : 3) << c.name;
        EXPECT_EQ(knowledge.body["results"][0]["error"], c.error) << c.name;

        Reply tested = call("test");
        // Unlike a sync, a test fails as a whole as soon as one endpoint does.
        EXPECT_EQ(tested.status, 502) << c.name;
        EXPECT_EQ(tested.body["code"], "UPSTREAM_ERROR") << c.name;
        std::string label = c.endpoint["label"].get<std::string>().empty() ? endpoint.url("/absent") : c.endpoint["label"].get<std::string>();
        // The label tells which endpoint failed. A token failure belongs to the integration as a
        // whole and carries no label.
        EXPECT_EQ(tested.body["error"], c.name == "token refused" ? c.error : label + ": " + c.error) << c.name;
        for (const std::string& secret : {client_secret, api_key, access_token}) {
            EXPECT_EQ(synced.text.find(secret), std::string::npos) << c.name;
            EXPECT_EQ(tested.text.find(secret), std::string::npos) << c.name;
            EXPECT_EQ(knowledge.text.find(secret), std::string::npos) << c.name;
        }
    }
    // The last case's configuration is still in force, so this sync writes Items again. Several
    // syncs have written it by now, and a single document shows that they replaced one another.
    nlohmann::json documents = knowledge_documents(call("sync-knowledge").body["datasetId"]);
    ASSERT_EQ(documents.size(), 1u) << "only the endpoint that answered has a document";
    EXPECT_EQ(documents[0]["name"], "Orders API - Items.md");
    for (const std::string& secret : {client_secret, api_key, access_token})
        EXPECT_EQ(knowledge_file(documents[0]["id"]).find(secret), std::string::npos) << secret;
    std::string log = service.log();
    // Proves that the log was read and covers these requests; without this, finding no secret in
    // it would mean nothing.
    ASSERT_NE(log.find("/api/integrations/sync-knowledge"), std::string::npos);
    for (const std::string& secret : {client_secret, api_key, access_token}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(IntegrationTest, SyncToKnowledgeWritesOneDocumentPerEndpointAndReplacesItOnTheNextSync) {
    configure({endpoint_config("e1", "Sales orders", "/orders"), endpoint_config("e2", "Items", "/items", "POST", "result.items")});
    Reply first = client.api("POST", "/integrations/sync-knowledge", user.jwt, nlohmann::json{{"integrationId", "int01"}, {"organisationId", organisation}});
    ASSERT_EQ(first.status, 200) << first.text;
    // Counts records, not documents: three orders and two items.
    EXPECT_EQ(first.body["created"], 5);
    EXPECT_EQ(first.body["failed"], 0);
    EXPECT_EQ(first.body["total"], 5);
    std::string dataset_id = first.body["datasetId"];
    nlohmann::json documents = knowledge_documents(dataset_id);
    ASSERT_EQ(documents.size(), 2u);
    // The list is newest first, so the endpoint synced last comes at index 0.
    EXPECT_EQ(documents[0]["name"], "Orders API - Items.md");
    EXPECT_EQ(documents[1]["name"], "Orders API - Sales orders.md");
    for (const nlohmann::json& document : documents) EXPECT_EQ(document["indexing_status"], "completed") << document.dump();
    EXPECT_EQ(stored_records().size(), 5u) << "a sync stores the fetched records as a fetch does";

    Reply second = call("sync-knowledge");
    ASSERT_EQ(second.status, 200) << second.text;
    EXPECT_EQ(second.body["created"], 5);
    documents = knowledge_documents(dataset_id);
    ASSERT_EQ(documents.size(), 2u) << "the second sync replaced the documents of the first";
    EXPECT_EQ(documents[1]["name"], "Orders API - Sales orders.md");
    std::string orders = knowledge_file(documents[1]["id"]);
    EXPECT_NE(orders.find("# Orders API - Sales orders\n"), std::string::npos) << orders;
    // Order 2 has a total of 20 plus the number of the fetch: 22.0 now, and 21.0 in the replaced
    // document, which must no longer appear.
    EXPECT_NE(orders.find("\n## Record id:2\n\n- customer: C2\n- id: 2\n- total: 22.0\n"), std::string::npos)
        << "the second fetch's values: " << orders;
    EXPECT_EQ(orders.find("total: 21.0"), std::string::npos) << orders;
    EXPECT_EQ(stored_records().size(), 5u);
}

TEST_F(IntegrationTest, FetchedRecordsGoToTheKnowledgeBaseUnlessTheIntegrationSaysNot) {
    configure({endpoint_config("e1", "Sales orders", "/orders")});
    Reply pushed = call("sync");
    ASSERT_EQ(pushed.status, 200) << pushed.text;
    EXPECT_EQ(pushed.body["knowledge"]["created"], 3);
    EXPECT_EQ(pushed.body["knowledge"]["total"], 3);
    std::string dataset_id = pushed.body["knowledge"]["datasetId"];
    nlohmann::json documents = knowledge_documents(dataset_id);
    ASSERT_EQ(documents.size(), 1u);
    // Removes the document so that an empty list after the next sync proves that it wrote nothing.
    ASSERT_EQ(client.api("POST", "/agent/knowledge", user.jwt,
                         nlohmann::json{{"action", "deleteDocument"}, {"datasetId", dataset_id}, {"documentId", documents[0]["id"]}}).status,
              200);

    // Same endpoint and secret, with only the push switched off through the settings merged into
    // the integration.
    configure({endpoint_config("e1", "Sales orders", "/orders")}, client_secret, {{"push_to_knowledge", false}});
    Reply quiet = call("sync");
    ASSERT_EQ(quiet.status, 200) << quiet.text;
    // The part is left out entirely, not reported with zero counts.
    EXPECT_FALSE(quiet.body.contains("knowledge"));
    EXPECT_TRUE(knowledge_documents(dataset_id).empty());
    // Asked for explicitly, the sync to knowledge writes whatever the setting.
    EXPECT_EQ(call("sync-knowledge").body["created"], 3);
    EXPECT_EQ(knowledge_documents(dataset_id).size(), 1u);
}

// Uses the agent mode with all workspaces, where the earlier question test uses chat mode and
// names the workspace. The answers follow from one fetch: 11 + 21 + 31 is 63, there are three
// orders, and C3 has the highest total with 31.
TEST_F(IntegrationTest, TheAgentAnswersFromFetchedRecordsAsFromImportedFiles) {
    configure({endpoint_config("e1", "Sales orders", "/orders")});
    ASSERT_EQ(call("sync").status, 200);
    // The fetched totals are 11, 21 and 31.
    struct Case {
        std::string question, answer;
    } cases[] = {
        {"What is the total of Sales orders?", "Total total: **63**."},
        {"How many sales orders do we have?", "**3 orders**."},
        {"Which customer has the highest total?", "Highest: **C3** with **31**."},
    };
    for (const Case& c : cases) {
        Reply reply = client.api("POST", "/ai/chat", user.jwt,
                                 nlohmann::json{{"message", c.question}, {"source", "halvex-agent"}, {"mode", "agent"}, {"workspaceId", "all"}});
        ASSERT_EQ(reply.status, 200) << reply.text;
        std::string answer = answer_text(events_of(reply.text));
        // Matches only at the start of the answer, so the wording that follows may change; the
        // next check still requires it to name its source.
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << c.question << "\n" << answer;
        EXPECT_NE(answer.find("in Sales orders"), std::string::npos) << c.question << "\n" << answer;
    }
}

TEST_F(IntegrationTest, RequestsNeedASignedInMemberAndAKnownIntegration) {
    configure({endpoint_config("e1", "Sales orders", "/orders")});
    // The empty token stands for a caller who is not signed in.
    EXPECT_EQ(client.api("POST", "/integrations/sync", "", nlohmann::json{{"integrationId", "int01"}}).status, 401);
    EXPECT_EQ(call("sync", "").status, 400);
    Reply unknown = call("test", "nope");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["error"], "The integration nope is not configured in this workspace.");
    // The integration id is valid here, but a workspace the user does not belong to is refused
    // with 403 before that counts.
    Reply foreign = client.api("POST", "/integrations/sync", user.jwt, nlohmann::json{{"integrationId", "int01"}, {"organisationId", "other-org"}});
    EXPECT_EQ(foreign.status, 403);

    // The stranger has a workspace of their own, so the 404 comes from looking up the integration
    // there and not from having no workspace.
    TestUser stranger = sign_up(client, "Stranger");
    create_organisation(client, stranger, "Elsewhere");
    EXPECT_EQ(client.api("POST", "/integrations/sync", stranger.jwt, nlohmann::json{{"integrationId", "int01"}}).status, 404)
        << "another workspace's integration is not reachable";
    // None of the refused requests reached the orders endpoint, so the checks come before any
    // fetch.
    EXPECT_EQ(order_calls.load(), 0);
}

}  // namespace halvex::test
