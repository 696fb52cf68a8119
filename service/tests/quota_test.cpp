/*
 * Checks the monthly token allowance from several sides: who may change a plan, which account a
 * question is charged to, and how much one question may take. The first tests run against the
 * default profile, while the share tests start a service whose profile limits a question to a
 * small part of the month. Answers are judged by their event stream and then compared with the
 * usage the service reports, so that what a user is told and what is charged agree. A final test
 * starts the service with unusable share values and expects it to stop.
 */
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/clock.h"
#include "storage/database.h"
#include "support/chat_events.h"
#include "support/service_test.h"
#include "support/stored_records.h"
#include "usage/usage_store.h"

namespace halvex::test {

namespace {

std::string collection(const std::string& name) { return documents_path + name + "/documents"; }

// The default deployment profile with `line` added, written into `folder`.
std::string profile_with(const std::filesystem::path& folder, const std::string& line) {
    // Creates the folder itself, because the fixture below calls this while its members are being
    // initialised, before other code could do so.
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / "profile.env";
    std::ifstream defaults(HALVEX_DEPLOY_FILE);
    // Copies the defaults unchanged and puts a line break before `line`, so the setting starts on
    // its own line even if the defaults do not end with one.
    std::ofstream(file) << defaults.rdbuf() << "\n" << line << "\n";
    return file.string();
}

std::filesystem::path scratch_folder() {
    // Process id and test name together give each test its own folder. The name comes from the
    // running test, so this must be called while one is active; a fixture's member initialisers
    // meet that condition.
    return std::filesystem::temp_directory_path() / ("halvex-quota-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace

using QuotaTest = ServiceTest;

TEST_F(QuotaTest, BillingFieldsAreTheServicesToSet) {
    TestUser member = sign_up(client);
    std::string organisation = create_organisation(client, member);
    // Looks up the id of the membership that came with the organisation, since the last case needs
    // it in its path.
    Reply listed = client.v1("GET", collection("user_organisations") + queries({nlohmann::json{{"method", "equal"}, {"attribute", "user_id"}, {"values", nlohmann::json::array({member.id})}}}),
                             std::nullopt, member.session());
    std::string membership = listed.body["documents"][0]["$id"];
    struct Case {
        std::string name;
        std::string method, path;
        nlohmann::json data;
        int status;
    } cases[] = {
        {"raise the plan", "PATCH", collection("organisations") + "/" + organisation, {{"plan", "business"}}, 401},
        {"change the billing status", "PATCH", collection("organisations") + "/" + organisation, {{"status", "trialing"}}, 401},
        {"drop the plan", "PATCH", collection("organisations") + "/" + organisation, {{"plan", nullptr}}, 401},
        {"rename, keeping the plan", "PATCH", collection("organisations") + "/" + organisation, {{"name", "Renamed"}, {"plan", "free"}}, 200},
        {"start on a paid plan", "POST", collection("organisations"), {{"name", "Rich"}, {"plan", "business"}}, 401},
        {"start as the onboarding does", "POST", collection("organisations"), {{"name", "Plain"}, {"plan", "free"}, {"status", "active"}}, 201},
        {"upgrade a membership", "PATCH", collection("user_organisations") + "/" + membership, {{"subscription", "business"}}, 401},
    };
    for (const Case& c : cases) {
        nlohmann::json body = {{"data", c.data}};
        // Creating a document needs an id in the body, whereas the PATCH paths already name
        // theirs.
        if (c.method == "POST") body["documentId"] = "unique()";
        Reply reply = client.v1(c.method, c.path, body, member.session());
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.text;
    }
    // Read after the whole list of writes, so it shows that the refused ones left no trace on the
    // plan or its limit.
    Reply usage = client.api("GET", "/ai/usage?organisationId=" + organisation, member.jwt);
    EXPECT_EQ(usage.body["accountType"], "free");
    EXPECT_EQ(usage.body["tokenLimit"], 250'000);
}

TEST_F(QuotaTest, ChatsWithoutAnOrganisationCountAgainstTheUser) {
    TestUser loner = sign_up(client);
    Reply answered = client.api("POST", "/ai/chat", loner.jwt, nlohmann::json{{"message", "Hello there"}, {"mode", "chat"}});
    ASSERT_EQ(answered.status, 200) << answered.text;
    Database database(service.data_dir() / "halvex.db");
    UsageStore usage(database);
    // With an empty organisation the account is derived from the user id. The second lookup must
    // stay at 0, which shows that users without an organisation do not share one account.
    EXPECT_GT(usage.tokens_used(UsageStore::account_of("", loner.id), utc_month(now_ms())), 0);
    EXPECT_EQ(usage.tokens_used(UsageStore::account_of("", "someone-else"), utc_month(now_ms())), 0);
}

// One question's share of the month is 0.2% here: 500 of the free plan's 250,000 tokens.
class QuestionShareTest : public ::testing::Test {
protected:
    // The order of these members matters: the service needs the profile inside the folder, and the
    // client needs the service's port. C++ initialises them in the order of declaration.
    std::filesystem::path folder = scratch_folder();
    ServiceProcess service{{"--deploy", profile_with(folder, "QUESTION_TOKEN_SHARE_PERCENT=0.2")}};
    ServiceClient client{service.port()};

    // Runs before the members are destroyed, so the folder disappears while the service object
    // still exists.
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(QuestionShareTest, AnAnswerIsShortenedToTheQuestionsShare) {
    TestUser member = sign_up(client);
    std::string organisation = create_organisation(client, member);
    // Sixty different remarks make sixty groups when totalled by remark, and each remark is long,
    // so the full table would not fit into 500 tokens.
    std::vector<nlohmann::ordered_json> orders;
    for (int i = 0; i < 60; ++i)
        orders.push_back({{"amount", std::to_string(100 + i)}, {"remark", "a remark of some length about this order, number " + std::to_string(i)}});
    store_records(client, member, organisation, "orders", orders);

    Reply reply = client.api("POST", "/ai/chat", member.jwt, nlohmann::json{{"message", "total amount by remark"}, {"mode", "chat"}});
    ASSERT_EQ(reply.status, 200) << reply.text;
    auto events = events_of(reply.text);
    ASSERT_EQ(events.back()["type"], "complete") << events.back();
    std::string answer = answer_text(events);
    // The opening still gives the full count of 60 groups although the list is cut, and the
    // closing note suggests how to ask for less.
    EXPECT_TRUE(answer.starts_with("Total amount by remark: 60 groups.")) << answer;
    EXPECT_TRUE(answer.ends_with("for example with a filter or a top 10._")) << answer;
    std::int64_t tokens = events.back()["usage"]["totalTokens"];
    EXPECT_LE(tokens, 500);
    // The lower bound is a quarter of the share. It catches an answer that keeps within the limit
    // merely by being cut far too short.
    EXPECT_GT(tokens, 125) << "the answer uses what the share leaves";
    Reply usage = client.api("GET", "/ai/usage?organisationId=" + organisation, member.jwt);
    // This is the organisation's first question, so the month's total must equal what the answer
    // reported for itself.
    EXPECT_EQ(usage.body["tokensUsed"], tokens);
}

TEST_F(QuestionShareTest, AQuestionThatLeavesNoRoomForAnAnswerIsRefused) {
    TestUser member = sign_up(client);
    std::string organisation = create_organisation(client, member);
    // 16 + 1,800 + 1 = 1,817 characters, which the service counts as 455 tokens. That is below the
    // share of 500, but the 45 left are too few for an answer, so the question is refused up
    // front.
    std::string question = "How many orders " + std::string(1'800, 'x') + "?";
    Reply reply = client.api("POST", "/ai/chat", member.jwt, nlohmann::json{{"message", question}, {"mode", "chat"}});
    EXPECT_EQ(reply.status, 400) << reply.text;
    EXPECT_EQ(reply.body["code"], "QUESTION_TOO_LARGE");
    EXPECT_EQ(reply.body["error"], "This question is too long: one question may use at most 500 AI tokens (0.2% of the monthly allowance), "
                                   "and this one takes 455 before it is answered. Please shorten it.");
    // A refusal costs nothing: no tokens are charged, and no conversation is kept.
    EXPECT_EQ(client.api("GET", "/ai/usage?organisationId=" + organisation, member.jwt).body["tokensUsed"], 0);
    EXPECT_TRUE(client.api("GET", "/ai/chat/conversations", member.jwt).body["data"].empty()) << "nothing is stored";
}

TEST(QuestionShareSettingTest, AnUnusableShareStopsTheStart) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("halvex-share-setting-" + std::to_string(::getpid()));
    // 0, 0.05 and -1 lie below the minimum of 0.1 and 101 above the maximum of 100. "three" is no
    // number, and "3%" shows that a number followed by other characters is refused too, not read
    // as 3. The message must quote the value as it was written.
    for (const char* share : {"0", "0.05", "101", "three", "3%", "-1"}) {
        CompletedRun run = run_service_command({"--data", (folder / "data").string(), "--deploy",
                                                profile_with(folder, std::string("QUESTION_TOKEN_SHARE_PERCENT=") + share)});
        EXPECT_NE(run.exit_code, 0) << share;
        EXPECT_NE(run.output.find("QUESTION_TOKEN_SHARE_PERCENT must be a number from 0.1 to 100, found \"" + std::string(share) + "\""),
                  std::string::npos)
            << run.output;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace halvex::test
