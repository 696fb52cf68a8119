/*
 * Runs the sign-up paths of a live service over HTTP: a one-shot registration with a complete set
 * of fields, and a chat that collects the same details one answer at a time. Both should end in an
 * account that can sign in and owns one organisation, so the tests check results by signing in and
 * reading the stored membership back, not just by the reply. Chat state lives in the service under
 * a session id that the caller sends with each answer. The fixture also edits the service's
 * database file directly, which lets idle time pass without waiting. Desktop-style requests and
 * web-page requests are told apart by their headers, and several tests compare the two.
 */
#include "storage/database.h"
#include "support/registration_support.h"
#include "support/service_test.h"

namespace halvex::test {

class OnboardingTest : public ServiceTest {
protected:
    // Requests without Origin: the desktop host's HTTP service, which needs no verification token.
    Reply register_account(const nlohmann::json& fields) { return visitor_post(client, "/onboarding/register", fields); }
    // Without a sessionId in the body this starts a conversation, and the reply then carries the
    // id that answer() has to send back.
    Reply chat(const nlohmann::json& body, const Headers& headers = {}) { return visitor_post(client, "/onboarding/chat", body, headers); }
    Reply answer(const std::string& session_id, const std::string& message, const Headers& headers = {}) {
        return chat({{"sessionId", session_id}, {"message", message}}, headers);
    }

    // Signs in as the new account and answers its session header and its memberships.
    nlohmann::json memberships_of(const std::string& email, const std::string& password) {
        // The session comes back in the x-fallback-cookies response header, and the same text is
        // sent on as X-Fallback-Cookies in the two reads below. The account is read first because
        // the membership query filters on the user id, which the caller does not have.
        Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", email}, {"password", password}});
        EXPECT_EQ(session.status, 201) << session.text;
        Headers headers = {{"X-Fallback-Cookies", session.header("x-fallback-cookies")}};
        Reply account = client.v1("GET", "/v1/account", std::nullopt, headers);
        Reply list = client.v1("GET", documents_path + "user_organisations/documents" +
                                          queries({{{"method", "equal"}, {"attribute", "user_id"}, {"values", {account.body["$id"]}}}}),
                               std::nullopt, headers);
        EXPECT_EQ(list.status, 200) << list.text;
        return list.body["documents"];
    }

    // Moves the last activity of every registration conversation `minutes` into the past.
    void age_conversations(int minutes) {
        // Opens the service's own database file beside the running service. The column counts
        // milliseconds, so 29 minutes subtracts 29 * 60 * 1000 = 1,740,000; the cast keeps the
        // multiplication in 64 bits. The statement has no WHERE clause and therefore ages all
        // rows, which suits tests that hold a single conversation.
        Database database(service.data_dir() / "halvex.db");
        Connection connection = database.connect();
        connection.prepare("UPDATE registration_sessions SET last_active_at = last_active_at - ?")
            .add(static_cast<std::int64_t>(minutes) * 60 * 1000)
            .run();
    }
};

TEST_F(OnboardingTest, RegisterCreatesTheAccountItsOrganisationAndOwnerMembership) {
    // The organisation name is padded with blanks on purpose: both the reply and the stored
    // membership must show it trimmed. The captchaToken is no issued token, yet it does no harm on
    // a request that needs no verification.
    Reply created = register_account({{"name", "Ada"}, {"email", "ada@example.test"}, {"password", "difference engine"},
                                      {"organisationName", "  Analytical Engines  "}, {"captchaToken", "desktop"}});
    ASSERT_EQ(created.status, 201) << created.text;
    EXPECT_EQ(created.body["organisationName"], "Analytical Engines");

    nlohmann::json memberships = memberships_of("ada@example.test", "difference engine");
    // Stops the test here if the count is wrong, since the lines below index element 0.
    ASSERT_EQ(memberships.size(), 1u);
    EXPECT_EQ(memberships[0]["organisation_id"], created.body["organisationId"]);
    EXPECT_EQ(memberships[0]["role"], "owner");
    EXPECT_EQ(memberships[0]["organisation_name"], "Analytical Engines");
    EXPECT_EQ(memberships[0]["email"], "ada@example.test");
}

TEST_F(OnboardingTest, RegisterRefusesBadDetailsWithoutCreatingAnything) {
    // This account must exist before the loop, because the first case collides with it. Together
    // with the four refused cases the test makes five registration attempts, which stays within
    // the hourly limit whether or not refusals count; a further case could meet a 429 instead of
    // its own error.
    ASSERT_EQ(register_account({{"email", "taken@example.test"}, {"password", "first password"}, {"organisationName", "First"}}).status, 201);
    struct Case {
        std::string name;
        nlohmann::json fields;
        int status;
        std::string error;
    } cases[] = {
        {"address in use", {{"email", "TAKEN@example.test"}, {"password", "another password"}, {"organisationName", "Second"}},
         409, "An account with this e-mail address already exists. Sign in instead."},
        {"short password", {{"email", "short@example.test"}, {"password", "1234567"}, {"organisationName", "Short"}},
         400, "Invalid `password` param: Password must be between 8 and 256 characters long."},
        {"bad address", {{"email", "not-an-address"}, {"password", "long enough"}, {"organisationName", "Bad"}},
         400, "Invalid `email` param: Value must be a valid email address"},
        {"no organisation", {{"email", "noorg@example.test"}, {"password", "long enough"}, {"organisationName", "   "}},
         400, "An organisation name is required."},
    };
    for (const Case& c : cases) {
        Reply reply = register_account(c.fields);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.body["error"], c.error) << c.name;
        // Signing in with the refused details must fail, which shows that no account was left
        // behind. In the first case the account does exist, so the 401 there shows that the
        // refused attempt did not replace its password.
        Reply sign_in = client.v1("POST", "/v1/account/sessions/email",
                                  nlohmann::json{{"email", c.fields["email"]}, {"password", c.fields["password"]}});
        EXPECT_EQ(sign_in.status, 401) << c.name;
    }
    // The refused attempt with the same address must not have attached its organisation "Second"
    // to the existing account, so the membership count is still one.
    EXPECT_EQ(memberships_of("taken@example.test", "first password").size(), 1u);
}

TEST_F(OnboardingTest, ConversationAsksEachQuestionReasksInvalidAnswersAndCreatesTheWorkspace) {
    // Occupies an address that the conversation later offers, to bring about the refusal at
    // account creation.
    register_account({{"email", "taken@example.test"}, {"password", "first password"}, {"organisationName", "First"}});
    const std::string password = "kept secret 123";

    // An empty object carries no sessionId, so this opens the conversation, which begins by asking
    // for a name.
    Reply start = chat(nlohmann::json::object());
    ASSERT_EQ(start.status, 200) << start.text;
    EXPECT_EQ(start.body["step"], "greet");
    const std::string id = start.body["sessionId"];
    struct Turn {
        std::string message, step, says;
    } turns[] = {
        {"   ", "greet", "I didn't catch your name"},
        {"Grace", "company", "Nice to meet you, Grace!"},
        {"Compilers Ltd", "email", "Compilers Ltd"},
        {"grace-at-example", "email", "doesn't look like an e-mail address"},
        // Whether an address is taken is told only when the account is created.
        {"taken@example.test", "password", "at least 8 characters"},
        {"short", "password", "too short"},
        {password, "email", "already exists"},
        {"grace@example.test", "password", "at least 8 characters"},
    };
    for (const Turn& turn : turns) {
        // The turns depend on each other, so a failed request ends the test instead of letting
        // later turns run against the wrong step.
        Reply reply = answer(id, turn.message);
        ASSERT_EQ(reply.status, 200) << turn.message << ": " << reply.text;
        EXPECT_EQ(reply.body["step"], turn.step) << turn.message;
        EXPECT_EQ(reply.body["done"], false) << turn.message;
        EXPECT_NE(reply.body["reply"].get<std::string>().find(turn.says), std::string::npos) << reply.body["reply"];
    }

    // The password is given a second time, because the first attempt to create the account sent
    // the conversation back to the e-mail question. This answer completes it.
    Reply done = answer(id, password);
    ASSERT_EQ(done.status, 200) << done.text;
    EXPECT_EQ(done.body["step"], "done");
    EXPECT_EQ(done.body["done"], true);
    EXPECT_EQ(done.body["registration"], (nlohmann::json{{"email", "grace@example.test"}, {"organisationName", "Compilers Ltd"}}));
    // The password must appear neither in the reply nor in what the service has logged so far,
    // although it was sent twice.
    EXPECT_EQ(done.text.find(password), std::string::npos);
    EXPECT_EQ(service.log().find(password), std::string::npos);

    nlohmann::json memberships = memberships_of("grace@example.test", password);
    ASSERT_EQ(memberships.size(), 1u);
    EXPECT_EQ(memberships[0]["organisation_name"], "Compilers Ltd");
    TestUser grace;
    Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", "grace@example.test"}, {"password", password}});
    // The user is put together by hand because the account came from the chat. The header holds a
    // JSON object keyed by "a_session_" and the project id; its value is the session, which is
    // then exchanged for the JWT that the settings request needs.
    grace.session_value = nlohmann::json::parse(session.header("x-fallback-cookies"))["a_session_" + project_id];
    std::string jwt = client.v1("POST", "/v1/account/jwts", nlohmann::json::object(), grace.session()).body["jwt"];
    std::string organisation = memberships[0]["organisation_id"];
    Reply context = client.api("GET", "/settings?organisationId=" + organisation + "&settingKey=workspace_context", jwt);
    ASSERT_EQ(context.body["documents"].size(), 1u) << context.text;
    // The setting's value is stored as a string that itself holds JSON, so it is parsed once more
    // before the company name can be read.
    EXPECT_EQ(nlohmann::json::parse(context.body["documents"][0]["setting_value"].get<std::string>())["companyName"], "Compilers Ltd");

    // The finished conversation is gone: a web page must start again with a new check.
    EXPECT_EQ(answer(id, "anything", web_page(service.port())).status, 410);
}

TEST_F(OnboardingTest, ConversationOnTheWebStartsOnlyWithAVerificationToken) {
    Headers page = web_page(service.port());
    Reply without = chat(nlohmann::json::object(), page);
    EXPECT_EQ(without.status, 400);
    EXPECT_EQ(without.body["error"], "Please complete the human verification first.");
    Reply with = chat({{"captchaToken", verification_token(client)}}, page);
    ASSERT_EQ(with.status, 200) << with.text;
    // This answer sends no token: the one given at the start covers the rest of the conversation.
    EXPECT_EQ(answer(with.body["sessionId"], "Linus", page).body["step"], "company");
}

TEST_F(OnboardingTest, ConversationSurvivesARestartAndExpiresAfterThirtyIdleMinutes) {
    Headers page = web_page(service.port());
    std::string id = chat({{"captchaToken", verification_token(client)}}, page).body["sessionId"];
    ASSERT_EQ(answer(id, "Barbara", page).body["step"], "company");

    // The process is stopped abruptly, so the answers given so far must already be on disk for the
    // conversation to go on. Client and page headers are both built from the port and are
    // therefore made anew after the start.
    service.kill_hard();
    service.start();
    client = ServiceClient(service.port());
    page = web_page(service.port());
    ASSERT_EQ(answer(id, "Liskov Systems", page).body["step"], "email");

    // 29 minutes stays just inside the 30-minute limit, so the conversation still moves on to the
    // password.
    age_conversations(29);
    EXPECT_EQ(answer(id, "barbara@example.test", page).body["step"], "password");

    // 31 minutes exceeds the limit whether or not the previous answer counted as activity, since
    // the conversation is then idle for at least that long.
    age_conversations(31);
    Reply web = answer(id, "a password of hers", page);
    EXPECT_EQ(web.status, 410);
    EXPECT_EQ(web.body["error"], "This registration has expired after 30 minutes without activity. Reload the page to start again.");
    // The desktop host needs no check, so it simply gets a new conversation.
    Reply desktop = answer(id, "a password of hers");
    ASSERT_EQ(desktop.status, 200) << desktop.text;
    EXPECT_EQ(desktop.body["step"], "greet");
    // The reply must carry a new id, so a caller has to take the id from the reply and not keep
    // using the expired one.
    EXPECT_NE(desktop.body["sessionId"], id);
    EXPECT_NE(desktop.body["reply"].get<std::string>().find("expired"), std::string::npos);
}

}  // namespace halvex::test

namespace halvex::test {

// The local profile admits 5 registrations and 30 verification tokens per client address and hour.
TEST_F(OnboardingTest, RegistrationsAndVerificationTokensAreLimitedPerAddress) {
    // Five registrations succeed in a row, each with its own address, so that the sixth can fail
    // for no other reason than the limit.
    for (int index = 1; index <= 5; ++index) {
        Reply created = register_account({{"email", "r" + std::to_string(index) + "@example.test"},
                                          {"password", "long enough"}, {"organisationName", "Org"}});
        ASSERT_EQ(created.status, 201) << created.text;
    }
    Reply limited = register_account({{"email", "r6@example.test"}, {"password", "long enough"}, {"organisationName", "Org"}});
    EXPECT_EQ(limited.status, 429);
    // rfind with position 0 tests for a prefix. The text after it tells the waiting time, which
    // varies from run to run and is left unchecked.
    EXPECT_EQ(limited.body["error"].get<std::string>().rfind("Too many registrations from your network. Please try again in ", 0), 0u)
        << limited.text;
    // The sixth address cannot sign in, so the limit took effect before an account was created.
    EXPECT_EQ(client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", "r6@example.test"}, {"password", "long enough"}}).status,
              401);

    // The two limits count separately: after six registration attempts the full 30 tokens are
    // still given out. The 31st request makes the helper throw.
    for (int index = 1; index <= 30; ++index) ASSERT_NO_THROW(verification_token(client)) << index;
    EXPECT_THROW(verification_token(client), std::runtime_error);
}

}  // namespace halvex::test
