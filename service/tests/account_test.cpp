/*
 * Checks the account API from the outside, by sending requests through a client and judging
 * status, JSON body, headers and log text of the replies. Most tests begin with sign_up, which
 * yields a user with an open session and a JWT, and then replay the user's session headers or
 * leave them out to see what the service allows. Order matters inside a test: sessions are ended
 * before they are shown to be dead, and failures are used up before a limit is expected. The
 * closed sign-ups test stands apart, since it needs a service started with another setting.
 */
#include "support/service_test.h"

namespace halvex::test {

namespace {

// The password is a separate argument so that a wrong one can be paired with the address of an
// existing user.
nlohmann::json credentials(const TestUser& user, const std::string& password) {
    return {{"email", user.email}, {"password", password}};
}

}  // namespace

using AccountTest = ServiceTest;

TEST_F(AccountTest, SignUpSignInGetAndSignOutWithFallbackCookie) {
    TestUser user = sign_up(client, "Ada");

    Reply account = client.v1("GET", "/v1/account", std::nullopt, user.session());
    ASSERT_EQ(account.status, 200) << account.text;
    EXPECT_EQ(account.body["$id"], user.id);
    EXPECT_EQ(account.body["email"], user.email);
    EXPECT_EQ(account.body["name"], "Ada");

    // A 204 has no body, so no content type may be announced. The "[]" in the fallback header
    // replaces the stored session with an empty store.
    Reply signed_out = client.v1("DELETE", "/v1/account/sessions/current", nlohmann::json::object(), user.session());
    EXPECT_EQ(signed_out.status, 204);
    EXPECT_EQ(signed_out.header("x-fallback-cookies"), "[]");
    EXPECT_EQ(signed_out.header("content-type"), "");
    // The old headers are sent again on purpose: the 401 shows that the session ended on the
    // server, not merely that the client was told to forget it.
    EXPECT_EQ(client.v1("GET", "/v1/account", std::nullopt, user.session()).status, 401);
    // The JWT made from the ended session ends with it.
    EXPECT_EQ(client.api("GET", "/settings?userId=" + user.id, user.jwt).status, 401);
}

TEST_F(AccountTest, SessionTravelsInCookieAndSessionHeaderAlike) {
    TestUser user = sign_up(client);
    // The session cookie comes second, after an unrelated one, so the service has to look past the
    // first pair. The cookie name contains the project id.
    for (const Headers& carrier : {Headers{{"Cookie", "other=1; a_session_" + project_id + "=" + user.session_value}},
                                   Headers{{"X-Appwrite-Session", user.session_value}}}) {
        Reply account = client.v1("GET", "/v1/account", std::nullopt, carrier);
        EXPECT_EQ(account.status, 200) << account.text;
    }
}

TEST_F(AccountTest, SignInAnswersCookieAndFallbackHeaderWithTheSameSession) {
    TestUser user = sign_up(client);
    client.v1("DELETE", "/v1/account/sessions/current", nlohmann::json::object(), user.session());
    Reply session = client.v1("POST", "/v1/account/sessions/email", credentials(user, user.password));
    ASSERT_EQ(session.status, 201);
    EXPECT_EQ(session.body["userId"], user.id);
    // The body shows an empty secret; the session value is handed out in the two headers checked
    // next.
    EXPECT_EQ(session.body["secret"], "");
    // The fallback header is a JSON object keyed by cookie name. The semicolon in the search below
    // makes the whole value match, so a longer cookie value that merely starts the same would
    // fail.
    std::string value = nlohmann::json::parse(session.header("x-fallback-cookies"))["a_session_" + project_id];
    EXPECT_NE(session.header("set-cookie").find("a_session_" + project_id + "=" + value + ";"), std::string::npos);
    EXPECT_NE(session.header("set-cookie").find("HttpOnly"), std::string::npos);
}

TEST_F(AccountTest, GuestsAndUnusableCredentialsAreUnauthorized) {
    TestUser user = sign_up(client);
    // The key is the right cookie name, so it is the value that has to be refused here.
    std::string other_secret = nlohmann::json{{"a_session_" + project_id, "eyZpGIK6IawnLGVjFCHgCUGoDoP1Mj2="}}.dump();
    // From nothing to nearly right: no header, JSON that is a number, an empty store, and a store
    // whose session is unknown. All must give the same 401 body, and none may end in a server
    // error.
    for (const Headers& headers : {Headers{}, Headers{{"X-Fallback-Cookies", "1"}}, Headers{{"X-Fallback-Cookies", "[]"}},
                                   Headers{{"X-Fallback-Cookies", other_secret}}}) {
        Reply reply = client.v1("GET", "/v1/account", std::nullopt, headers);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.body["type"], "general_unauthorized_scope");
        EXPECT_EQ(reply.body["code"], 401);
    }
}

TEST_F(AccountTest, WrongPasswordAndActiveSessionAreRefused) {
    TestUser user = sign_up(client);
    Reply wrong = client.v1("POST", "/v1/account/sessions/email", credentials(user, "not the password"));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body["type"], "user_invalid_credentials");
    EXPECT_EQ(wrong.body["message"], "Invalid credentials. Please check the email and password.");

    // The password is right this time, so the refusal can come only from the session headers sent
    // along.
    Reply again = client.v1("POST", "/v1/account/sessions/email", credentials(user, user.password), user.session());
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.body["type"], "user_session_already_exists");
}

TEST_F(AccountTest, SuccessfulSignInsAreNotCounted) {
    TestUser user = sign_up(client);
    // Twelve is more than the ten failures that lock an address. If successes were counted too,
    // the eleventh round would get 429. No session headers are sent, because an active session
    // would be refused for its own reason.
    for (int attempt = 1; attempt <= 12; ++attempt)
        ASSERT_EQ(client.v1("POST", "/v1/account/sessions/email", credentials(user, user.password)).status, 201) << attempt;
}

TEST_F(AccountTest, FailedSignInsAreLimitedPerEmailAndSayWhenToTryAgain) {
    TestUser user = sign_up(client);
    // The first ten failures still get the plain 401; the lock shows from the eleventh attempt on.
    for (int attempt = 1; attempt <= 10; ++attempt)
        ASSERT_EQ(client.v1("POST", "/v1/account/sessions/email", credentials(user, "wrong password")).status, 401);
    // The lock is on the e-mail address: even the right password waits, with the time to wait stated.
    Reply limited = client.v1("POST", "/v1/account/sessions/email", credentials(user, user.password));
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["type"], "general_rate_limit_exceeded");
    // The wait is counted from the oldest failure, 15 minutes back at most.
    std::string message = limited.body["message"];
    // The failures are moments old, so the wait is close to the full 15 minutes. Ending the prefix
    // at "1" accepts both 15 and 14, should a minute boundary pass during the test.
    EXPECT_EQ(message.rfind("Too many failed sign-in attempts. Please try again in 1", 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - 9), " minutes.") << message;
    // The header is in seconds, with 900 for the full 15 minutes. The lower bound also catches a
    // value given in minutes, as 15 is not above 60.
    int retry_after = std::stoi(limited.header("retry-after"));
    EXPECT_GT(retry_after, 60);
    EXPECT_LE(retry_after, 900);
    // Another e-mail address from the same client is counted on its own.
    TestUser other = sign_up(client);
    EXPECT_FALSE(other.jwt.empty());
}

TEST_F(AccountTest, FailedSignInsAreLimitedPerClientAddressAcrossEmails) {
    TestUser user = sign_up(client);
    // Thirty failures on thirty addresses, one each, keep every address far below its own limit of
    // ten. The 429 after the loop, for an address with no failures and the right password, can
    // therefore come only from the limit on the client.
    for (int attempt = 1; attempt <= 30; ++attempt) {
        std::string email = "nobody" + std::to_string(attempt) + "@example.test";
        Reply reply = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", email}, {"password", "guess"}});
        ASSERT_EQ(reply.status, 401) << attempt;
        // Unknown and known addresses fail alike.
        EXPECT_EQ(reply.body["message"], "Invalid credentials. Please check the email and password.");
    }
    EXPECT_EQ(client.v1("POST", "/v1/account/sessions/email", credentials(user, user.password)).status, 429);
}

TEST(ClosedSignUps, AccountApiRefusesNewAccounts) {
    // Built by hand instead of through the fixture, because sign-ups are closed when the process
    // starts.
    ServiceProcess service({}, SignUps::closed);
    ServiceClient client(service.port());
    Reply refused = client.v1("POST", "/v1/account", nlohmann::json{{"userId", "unique()"}, {"email", "a@example.test"}, {"password", "long enough 1"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["type"], "user_sign_ups_closed");
    EXPECT_NE(refused.body["message"].get<std::string>().find("Sign-ups are closed"), std::string::npos);
}

TEST_F(AccountTest, SignUpValidatesAndRefusesDuplicates) {
    TestUser user = sign_up(client);
    // Each body breaks one rule and is otherwise acceptable, so the status and type belong to that
    // rule. The first reuses the address just signed up and is a conflict, 409; the others are
    // invalid arguments, 400.
    struct Case {
        nlohmann::json body;
        int status;
        std::string type;
    } cases[] = {
        {{{"userId", "unique()"}, {"email", user.email}, {"password", "long enough 1"}}, 409, "user_already_exists"},
        {{{"userId", "unique()"}, {"email", "not-an-address"}, {"password", "long enough 1"}}, 400, "general_argument_invalid"},
        {{{"userId", "unique()"}, {"email", "short@example.test"}, {"password", "short"}}, 400, "general_argument_invalid"},
        {{{"userId", "_bad id"}, {"email", "id@example.test"}, {"password", "long enough 1"}}, 400, "general_argument_invalid"},
    };
    for (const Case& c : cases) {
        Reply reply = client.v1("POST", "/v1/account", c.body);
        EXPECT_EQ(reply.status, c.status) << c.body.dump();
        EXPECT_EQ(reply.body["type"], c.type) << c.body.dump();
    }
    // An id chosen by the caller is kept as given; dash, dot and digit are allowed, unlike the
    // space in the refused id above.
    Reply custom = client.v1("POST", "/v1/account", nlohmann::json{{"userId", "my-id.1"}, {"email", "custom@example.test"}, {"password", "long enough 1"}});
    EXPECT_EQ(custom.status, 201);
    EXPECT_EQ(custom.body["$id"], "my-id.1");
}

TEST_F(AccountTest, UpdateNameAndReadItBack) {
    TestUser user = sign_up(client, "Old");
    Reply renamed = client.v1("PATCH", "/v1/account/name", nlohmann::json{{"name", "New Name"}}, user.session());
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["name"], "New Name");
    // Read back with a new request, because the PATCH reply alone would not show that the name was
    // stored.
    EXPECT_EQ(client.v1("GET", "/v1/account", std::nullopt, user.session()).body["name"], "New Name");
    EXPECT_EQ(client.v1("PATCH", "/v1/account/name", nlohmann::json{{"name", "x"}}).status, 401);
}

TEST_F(AccountTest, MalformedJsonAndForeignProjectAreRejected) {
    // Sent as raw text, since a JSON value could not express a body that breaks off after the
    // colon.
    Reply malformed = client.send("POST", "/v1/account", "{\"email\": ", {{"Content-Type", "application/json"}});
    EXPECT_EQ(malformed.status, 400);
    EXPECT_EQ(malformed.body["type"], "general_argument_invalid");

    // No session is sent, yet the answer is 404 and not 401: the project is checked before the
    // user.
    Reply foreign = client.v1("GET", "/v1/account", std::nullopt, {{"X-Appwrite-Project", "another-project"}});
    EXPECT_EQ(foreign.status, 404);
    EXPECT_EQ(foreign.body["type"], "project_not_found");

    EXPECT_EQ(client.v1("GET", "/v1/no/such/route").body["type"], "general_route_not_found");
}

TEST_F(AccountTest, LogNamesRequestsButNoSecrets) {
    TestUser user = sign_up(client);
    client.v1("GET", "/v1/account?secret=shh", std::nullopt, user.session());
    client.api("GET", "/settings?userId=" + user.id, user.jwt);
    // The log must keep the names of query parameters and drop their values. Waiting for these
    // lines first gives the search below its meaning, because by then the requests that carried
    // the values have been logged.
    for (const char* line : {"POST /v1/account/sessions/email 201", "GET /v1/account?secret 200", "GET /api/settings?userId 200"})
        EXPECT_TRUE(service.wait_for_log(line)) << line << "\n" << service.log();
    std::string log = service.log();
    for (const std::string& secret : {user.password, user.session_value, user.jwt, std::string("shh"), user.id})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace halvex::test
