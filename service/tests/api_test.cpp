/*
 * Exercises the service's HTTP API from outside: tokens, settings, usage, audit entries, unknown
 * routes, oversized bodies and allowed origins. Each test starts with a freshly signed-up user who
 * owns an organisation, sends requests with that user's token and checks the status and the JSON
 * that come back. Requests go mainly through client.api, which takes the path without its /api
 * prefix and the token as an argument; tests that need their own headers or a malformed body use
 * client.send or a raw connection.
 */
#include <fstream>
#include <iterator>
#include <tuple>

#include "crypto/jwt_signer.h"
#include "support/raw_connection.h"
#include "support/service_test.h"

namespace halvex::test {

class ApiTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    // Builds a signer from the key file in the running service's data directory, so tests can
    // verify the service's tokens and make ones with a matching signature. The stream is binary
    // and read through istreambuf_iterator, so no key byte is translated or skipped as white
    // space.
    JwtSigner install_signer() {
        std::ifstream stream(service.data_dir() / "jwt.key", std::ios::binary);
        return JwtSigner(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()));
    }

    // Returns the reply unchecked, as some callers expect a refusal.
    Reply store(const nlohmann::json& body) { return client.api("POST", "/settings", user.jwt, body); }

    // Keeps the order in which the service lists the documents, so comparing the result with a
    // vector checks the sorting as well as the selection.
    std::vector<std::string> read_keys(const std::string& query) {
        Reply reply = client.api("GET", "/settings?" + query, user.jwt);
        EXPECT_EQ(reply.status, 200) << reply.text;
        std::vector<std::string> keys;
        for (const auto& document : reply.body["documents"]) keys.push_back(document["setting_key"]);
        return keys;
    }

    TestUser user;
    std::string organisation;
};

TEST_F(ApiTest, JwtIsRequiredValidAndUnexpired) {
    auto claims = install_signer().verify(user.jwt);
    ASSERT_TRUE(claims.ok());
    nlohmann::json forged_claims = *claims;
    forged_claims["userId"] = "someone-else";
    // Signed with the real key only to get the changed claims encoded; the signature made here is
    // thrown away below.
    const std::string forged_payload = install_signer().sign(forged_claims, std::chrono::minutes(5));
    // A token is header.payload.signature. This step joins the user's own header to the forged
    // payload and forged signature; the next one cuts at the last dot and puts the user's original
    // signature there. The result is well formed, but its signature belongs to other claims.
    std::string tampered = user.jwt.substr(0, user.jwt.find('.') + 1) + forged_payload.substr(forged_payload.find('.') + 1);
    tampered = tampered.substr(0, tampered.rfind('.')) + user.jwt.substr(user.jwt.rfind('.'));

    // The expired case uses the right key and a lifetime of minus one second, so expiry alone is
    // wrong with it. The foreign key case has valid claims and time, so only the signature is.
    struct Case {
        std::string name, jwt;
    } cases[] = {
        {"missing", ""},
        {"expired", install_signer().sign(*claims, std::chrono::seconds(-1))},
        {"signed with another key", JwtSigner(std::string(32, 'k')).sign(*claims, std::chrono::minutes(5))},
        {"payload swapped", tampered},
        {"garbage", "not.a.jwt"},
    };
    for (const Case& c : cases) {
        Reply reply = client.api("GET", "/settings?userId=" + user.id, c.jwt);
        EXPECT_EQ(reply.status, 401) << c.name;
        EXPECT_TRUE(reply.body["error"].is_string()) << c.name;
    }
    // The same request with the untouched token succeeds, which shows that the refusals above come
    // from the token and not from the query.
    EXPECT_EQ(client.api("GET", "/settings?userId=" + user.id, user.jwt).status, 200);
}

TEST_F(ApiTest, SettingsAreStoredPerKeyAndScopeAndReplaced) {
    Reply first = store({{"userId", user.id}, {"settingKey", "agent_preferences"}, {"settingValue", {{"defaultMode", "chat"}}}});
    ASSERT_EQ(first.status, 200) << first.text;
    // setting_value comes back as a string that holds JSON, so it has to be parsed a second time
    // to reach its members.
    EXPECT_EQ(nlohmann::json::parse(first.body["document"]["setting_value"].get<std::string>())["defaultMode"], "chat");
    Reply second = store({{"userId", user.id}, {"settingKey", "agent_preferences"}, {"settingValue", {{"defaultMode", "agent"}}}});
    // An equal $id shows that the second write replaced the document for this user and key and did
    // not add another.
    EXPECT_EQ(second.body["document"]["$id"], first.body["document"]["$id"]);

    Reply read = client.api("GET", "/settings?userId=" + user.id + "&settingKey=agent_preferences&limit=1", user.jwt);
    ASSERT_EQ(read.body["documents"].size(), 1u);
    EXPECT_EQ(read.body["documents"][0]["setting_value"], "{\"defaultMode\":\"agent\"}");

    // A bare boolean is a valid value too, and is read back as the text "false".
    store({{"organisationId", organisation}, {"settingKey", "ai_feed_enabled"}, {"settingValue", false}});
    Reply flag = client.api("GET", "/settings?organisationId=" + organisation + "&settingKey=ai_feed_enabled", user.jwt);
    EXPECT_EQ(flag.body["documents"][0]["setting_value"], "false");
}

TEST_F(ApiTest, AbsentQueryParametersMatchAnythingNewestFirst) {
    // The order of these four writes is what the expected lists are read from, last to first. This
    // one carries both a user and an organisation, so either filter finds it.
    store({{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"}, {"settingValue", nlohmann::json::array()}});
    store({{"organisationId", organisation}, {"settingKey", "workspace_context"}, {"settingValue", {{"companyName", "Acme"}}}});
    store({{"userId", user.id}, {"settingKey", "ai_instruction:knowledge_base:ds1"}, {"settingValue", 1}});
    store({{"userId", user.id}, {"settingKey", "ai_instruction:knowledge_base:ds2"}, {"settingValue", 2}});

    // In the prefix query %3A is the URL-encoded colon. The last case, with no filter at all,
    // returns all four documents.
    struct Case {
        std::string query;
        std::vector<std::string> keys;
    } cases[] = {
        {"userId=" + user.id + "&settingKey=integrations_config", {"integrations_config"}},
        {"userId=" + user.id, {"ai_instruction:knowledge_base:ds2", "ai_instruction:knowledge_base:ds1", "integrations_config"}},
        {"organisationId=" + organisation, {"workspace_context", "integrations_config"}},
        {"keyStartsWith=ai_instruction%3Aknowledge_base%3A", {"ai_instruction:knowledge_base:ds2", "ai_instruction:knowledge_base:ds1"}},
        {"userId=" + user.id + "&limit=1", {"ai_instruction:knowledge_base:ds2"}},
        {"", {"ai_instruction:knowledge_base:ds2", "ai_instruction:knowledge_base:ds1", "workspace_context", "integrations_config"}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_keys(c.query), c.keys) << c.query;
}

TEST_F(ApiTest, SettingsOfOthersCanBeNeitherReadNorWritten) {
    TestUser other = sign_up(client);
    std::string other_organisation = create_organisation(client, other);
    // The other user's settings have to exist first, or the empty lists expected below would prove
    // nothing.
    client.api("POST", "/settings", other.jwt, nlohmann::json{{"userId", other.id}, {"settingKey", "secret_pref"}, {"settingValue", 1}});
    client.api("POST", "/settings", other.jwt, nlohmann::json{{"organisationId", other_organisation}, {"settingKey", "org_pref"}, {"settingValue", 1}});

    EXPECT_EQ(client.api("GET", "/settings?userId=" + other.id, user.jwt).status, 403);
    EXPECT_EQ(client.api("GET", "/settings?organisationId=" + other_organisation, user.jwt).status, 403);
    // Naming someone else's id is refused with 403, but a query by key alone names nobody: it
    // answers 200, which read_keys checks, and leaves the other user's documents out.
    EXPECT_TRUE(read_keys("settingKey=secret_pref").empty());
    EXPECT_TRUE(read_keys("settingKey=org_pref").empty());
    EXPECT_EQ(store({{"userId", other.id}, {"settingKey", "k"}, {"settingValue", 1}}).status, 403);
    EXPECT_EQ(store({{"organisationId", other_organisation}, {"settingKey", "k"}, {"settingValue", 1}}).status, 403);
}

TEST_F(ApiTest, SettingsWritesAreValidated) {
    struct Case {
        std::string body;
        std::string error;
    } cases[] = {
        {R"({"settingKey":"k","settingValue":1})", "A user or organisation id is required"},
        {"{\"userId\":\"" + user.id + "\",\"settingValue\":1}", "settingKey is required (at most 255 characters)."},
        {"{\"userId\":\"" + user.id + "\",\"settingKey\":\"k\"}", "settingValue is required."},
        {"{\"userId\": 5, \"settingKey\":\"k\",\"settingValue\":1}", "userId must be text."},
        {"{\"userId\":", "The request body is not valid JSON."},
    };
    for (const Case& c : cases) {
        // Bodies go out as raw text because one of them is cut off and could not be built as a
        // JSON value. That is why the content type and token headers are given by hand.
        Reply reply = client.send("POST", "/api/settings", c.body, {{"Content-Type", "application/json"}, {"X-Appwrite-JWT", user.jwt}});
        EXPECT_EQ(reply.status, 400) << c.body;
        EXPECT_EQ(reply.body["error"], c.error) << c.body;
    }
    EXPECT_EQ(client.api("GET", "/settings?limit=zero", user.jwt).status, 400);
}

TEST_F(ApiTest, UsageReportsTheFreePlanOfMembersOnly) {
    Reply usage = client.api("GET", "/ai/usage?organisationId=" + organisation, user.jwt);
    ASSERT_EQ(usage.status, 200) << usage.text;
    // Compares the whole body, so an added or missing member fails the test as well as a wrong
    // value. Nothing has been asked yet, hence zero tokens used.
    EXPECT_EQ(usage.body, (nlohmann::json{{"accountType", "free"}, {"tokensUsed", 0}, {"tokenLimit", 250000}, {"percentage", 0.0}, {"throttled", false}}));
    // An organisation the user does not belong to gives 403, while leaving the parameter out is a
    // malformed request and gives 400.
    EXPECT_EQ(client.api("GET", "/ai/usage?organisationId=not-mine", user.jwt).status, 403);
    EXPECT_EQ(client.api("GET", "/ai/usage", user.jwt).status, 400);
}

TEST_F(ApiTest, AuditEntriesAreRecordedAndListedNewestFirst) {
    Reply recorded = client.api("POST", "/agent/audit", user.jwt,
                                nlohmann::json{{"action", "integration.config_save"}, {"resource", "sales"}, {"status", "completed"}, {"summary", "Saved"}});
    ASSERT_EQ(recorded.status, 201) << recorded.text;
    // Only the action is sent; the list below shows that the status then becomes "completed".
    client.api("POST", "/agent/audit", user.jwt, nlohmann::json{{"action", "file.import"}});

    Reply listed = client.api("GET", "/agent/audit?limit=25", user.jwt);
    ASSERT_EQ(listed.body["data"].size(), 2u);
    const auto& newest = listed.body["data"][0];
    EXPECT_EQ(newest["action"], "file.import");
    EXPECT_EQ(newest["status"], "completed");
    const auto& older = listed.body["data"][1];
    for (const char* member : {"id", "action", "resource", "summary", "status", "occurred_at", "createdAt"}) EXPECT_TRUE(older.contains(member)) << member;
    EXPECT_EQ(older["resource"], "sales");
    EXPECT_EQ(client.api("GET", "/agent/audit?limit=1", user.jwt).body["data"].size(), 1u);

    TestUser stranger = sign_up(client);
    // A new user sees none of these entries, even without any filter in the query.
    EXPECT_TRUE(client.api("GET", "/agent/audit", stranger.jwt).body["data"].empty());
    EXPECT_EQ(client.api("POST", "/agent/audit", user.jwt, nlohmann::json{{"summary", "no action"}}).status, 400);
}

// The 405 case is a path the service knows but does not serve for GET. A valid token goes along,
// so a missing login cannot be the reason for the status.
TEST_F(ApiTest, UnknownPathsAnswer404AndOtherMethods405) {
    for (const auto& [method, path, status] : std::vector<std::tuple<std::string, std::string, int>>{
             {"GET", "/no/such/path", 404}, {"POST", "/integrations/unknown", 404}, {"GET", "/integrations/sync-knowledge", 405}}) {
        Reply reply = client.api(method, path, user.jwt);
        EXPECT_EQ(reply.status, status) << method << " " << path;
        EXPECT_TRUE(reply.body["error"].is_string()) << method << " " << path;
    }
}

TEST_F(ApiTest, BodiesOver25MiBAreRefusedWith413) {
    // The refusal comes as soon as the declared length is read, before any of the body is sent.
    RawConnection connection(service.port());
    // Declares 26,214,401 bytes, one more than 25 MiB, and sends an empty body. A service that
    // waited for the body before judging its size would not answer here.
    connection.send(raw_request("POST", "/api/settings",
                                {"Content-Type: application/json", "X-Appwrite-JWT: " + user.jwt,
                                 "Content-Length: " + std::to_string(25 * 1024 * 1024 + 1)},
                                "", false));
    std::string response = connection.read_to_end();
    EXPECT_EQ(status_of(response), 413);
    EXPECT_TRUE(nlohmann::json::parse(body_of(response), nullptr, false)["error"].is_string());
}

TEST_F(ApiTest, CorsAdmitsKnownOriginsWithCredentials) {
    // A development server's origin only when the service is told to admit it.
    ServiceProcess with_dev_server({"--allow-origin", "http://localhost:5173"});
    ServiceClient dev_client(with_dev_server.port());
    for (const auto& [origin, admitted_by] :
         std::vector<std::pair<std::string, const ServiceClient*>>{{"halvexhost://localhost", &client},
                                                                   {"http://127.0.0.1:" + std::to_string(service.port()), &client},
                                                                   {"http://localhost:5173", &dev_client}}) {
        // Hides the fixture's client on purpose within the loop, so each origin is tried against
        // the service that should admit it.
        const ServiceClient& client = *admitted_by;
        // Browsers send a preflight without credentials, so it has to succeed with no token. The
        // allowed headers must name X-Appwrite-JWT, or a browser would hold back the real request.
        Reply preflight = client.send("OPTIONS", "/api/settings", "",
                                      {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}, {"Access-Control-Request-Headers", "x-appwrite-jwt"}});
        EXPECT_EQ(preflight.status, 204) << origin;
        EXPECT_EQ(preflight.header("access-control-allow-origin"), origin);
        EXPECT_EQ(preflight.header("access-control-allow-credentials"), "true");
        EXPECT_NE(preflight.header("access-control-allow-headers").find("X-Appwrite-JWT"), std::string::npos);
        Reply real = client.send("GET", "/v1/account", "", {{"Origin", origin}});
        EXPECT_EQ(real.header("access-control-allow-origin"), origin);
        EXPECT_EQ(real.header("access-control-expose-headers"), "X-Fallback-Cookies");
    }
    // "null" is what browsers send for an opaque origin, such as a sandboxed frame, and gets no
    // exception.
    for (const char* origin : {"https://evil.example", "http://localhost:5173", "http://127.0.0.1:4173", "null"}) {
        // The token is valid, so the 403 can only come from the origin. The reply carries no
        // allow-origin value either.
        Reply foreign = client.send("GET", "/api/settings", "", {{"Origin", origin}, {"X-Appwrite-JWT", user.jwt}});
        EXPECT_EQ(foreign.status, 403) << origin;
        EXPECT_EQ(foreign.header("access-control-allow-origin"), "") << origin;
    }
}

}  // namespace halvex::test
