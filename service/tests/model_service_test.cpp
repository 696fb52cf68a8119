#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>

#include "support/analyst_conversation.h"
#include "support/answer_expectations.h"
#include "support/model_stand_in.h"
#include "support/profile_arguments.h"
#include "support/service_process.h"
#include "support/stored_records.h"

namespace halvex::test {

namespace {

const std::string model_key = "sk-model-key-that-stays-here";
const std::string unreadable = "Zorble the frobnicated widgets of the northern gang";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The service configured with the stand-in as its model, the key in its environment only, and one
// organisation with a few stored orders.
class ModelServiceTest : public ::testing::Test {
protected:
    // Constructs the service before the client, because the client needs the service's port. The
    // key is in this process's environment only while the service is being constructed; it is not
    // part of the profile settings.
    void start(int timeout_seconds = 30) {
        ::setenv("ANALYST_MODEL_KEY", model_key.c_str(), 1);
        service.emplace(profile_arguments("model-" + std::to_string(model.port()), "ANALYST_MODEL_URL=" + model.base_url() +
                                                                                        "\nANALYST_MODEL=stand-in-7b\nANALYST_MODEL_TIMEOUT_SECONDS=" +
                                                                                        std::to_string(timeout_seconds)));
        ::unsetenv("ANALYST_MODEL_KEY");
        client.emplace(service->port());
        user = sign_up(*client);
        organisation = create_organisation(*client, user);
        std::vector<nlohmann::ordered_json> rows;
        // North adds up to 100 + 250 = 350 and South to 40 + 60 = 100. All rows together give 450,
        // so an answer of 350 shows that the region filter was applied.
        for (auto [region, amount] : {std::pair{"North", "100"}, {"North", "250"}, {"South", "40"}, {"South", "60"}})
            rows.push_back({{"region", region}, {"amount", amount}});
        store_records(*client, user, organisation, "orders", rows);
    }

    AgentReply ask(const std::string& question) { return AnalystConversation(*client, user.jwt).ask(question); }

    ModelStandIn model;
    std::optional<ServiceProcess> service;
    std::optional<ServiceClient> client;
    TestUser user;
    std::string organisation;
};

nlohmann::json north_total() {
    return {{"dataset", "orders"}, {"measure", "sum"}, {"measureColumn", "amount"}, {"filters", {{{"column", "region"}, {"op", "equals"}, {"values", {"North"}}, {"numbers", nlohmann::json::array()}}}},
            {"dateColumn", nullptr}, {"period", nullptr}, {"groupBy", nullptr}, {"grain", "none"}, {"ascending", false}, {"limit", 0}, {"compare", false}};
}

}  // namespace

TEST_F(ModelServiceTest, APlannedAnswerNamesTheModelAndTheKeyStaysOutOfEveryLogAndAnswer) {
    start();
    Reply described = client->api("GET", "/ai/model", user.jwt);
    ASSERT_EQ(described.status, 200) << described.text;
    EXPECT_EQ(described.body, (nlohmann::json{{"configured", true}, {"host", "127.0.0.1:" + std::to_string(model.port())}, {"model", "stand-in-7b"}}));

    model.reply_with_plan(north_total());
    AgentReply reply = ask(unreadable);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_TRUE(states_figure(reply.text, "350")) << reply.text;
    EXPECT_TRUE(has(reply.text, "Understood by stand-in-7b.")) << reply.text;
    EXPECT_EQ(reply.rich_response["sentToModel"]["model"], "stand-in-7b");
    // The key really was used, as the bearer token of a single request, so not finding it in the
    // texts below means something.
    ASSERT_EQ(model.authorizations().size(), 1u);
    EXPECT_EQ(model.authorizations().front(), "Bearer " + model_key);

    Reply history = client->api("GET", "/ai/chat/conversations?limit=5", user.jwt);
    // Waiting until the chat request shows up in the log makes sure the search below covers a log
    // that already contains it.
    EXPECT_TRUE(service->wait_for_log("/api/ai/chat"));
    for (const std::string& text : {reply.text, reply.rich_response.dump(), described.text, history.text, service->log()})
        EXPECT_FALSE(has(text, model_key)) << text.substr(0, 400);
}

TEST_F(ModelServiceTest, KeepingEverythingOnThisMachineSendsNothing) {
    start();
    Reply saved = client->api("POST", "/settings", user.jwt,
                              nlohmann::json{{"organisationId", organisation}, {"settingKey", "keep_on_this_machine"}, {"settingValue", true}});
    ASSERT_EQ(saved.status, 200) << saved.text;
    // The plan is prepared although no request may arrive. If the question were sent after all,
    // the answer would show 350 and the model's name.
    model.reply_with_plan(north_total());
    AgentReply reply = ask(unreadable);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_FALSE(states_figure(reply.text, "350")) << reply.text;
    EXPECT_FALSE(has(reply.text, "stand-in-7b")) << reply.text;
    EXPECT_EQ(model.request_count(), 0u);

    // With the setting off again, the plan prepared above is still there to be used. A count of
    // one, not two, confirms that the first question was never sent late.
    client->api("POST", "/settings", user.jwt, nlohmann::json{{"organisationId", organisation}, {"settingKey", "keep_on_this_machine"}, {"settingValue", false}});
    EXPECT_TRUE(states_figure(ask(unreadable).text, "350"));
    EXPECT_EQ(model.request_count(), 1u);
}

TEST_F(ModelServiceTest, AStalledModelEndsInADeclineWhileOtherRequestsAreAnswered) {
    start(5);
    model.stall();
    auto asked = std::async(std::launch::async, [this] { return ask(unreadable); });
    ASSERT_TRUE(model.wait_for_requests(1));
    // While the question waits on the model (five seconds at most), the service goes on answering.
    Reply other = client->api("GET", "/ai/model", user.jwt);
    EXPECT_EQ(other.status, 200);
    // A wait of zero seconds only polls. Still pending here means the status request was answered
    // while the question was waiting, not after it.
    EXPECT_EQ(asked.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before the model's time-out";

    AgentReply reply = asked.get();
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_TRUE(has(reply.text, "did not answer within 5 seconds")) << reply.text;
    EXPECT_FALSE(reply.rich_response.contains("query")) << reply.rich_response;
}

TEST(ModelSettingsTest, AServiceWithoutAModelSaysSoAndWrongSettingsStopTheStart) {
    ServiceProcess service;
    ServiceClient client(service.port());
    TestUser user = sign_up(client);
    EXPECT_EQ(client.api("GET", "/ai/model", user.jwt).body, (nlohmann::json{{"configured", false}, {"host", nullptr}, {"model", nullptr}}));
    EXPECT_EQ(client.api("GET", "/ai/model", "").status, 401);

    // Each case breaks one rule: plain http to another machine, a user in the URL, a URL without a
    // model name, and a time-out of 0, just below the lowest accepted value of 1.
    struct Case {
        std::string settings, reason;
    } cases[] = {
        {"ANALYST_MODEL_URL=http://example.com/v1\nANALYST_MODEL=m", "must use https, or http to a server on this machine"},
        {"ANALYST_MODEL_URL=https://user:pw@example.com/v1\nANALYST_MODEL=m", "without user, query or fragment"},
        {"ANALYST_MODEL_URL=https://models.example.com/v1", "must be set together"},
        {"ANALYST_MODEL_URL=https://models.example.com/v1\nANALYST_MODEL=m\nANALYST_MODEL_TIMEOUT_SECONDS=0", "from 1 to 300"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index gives each case a profile name of its own. The command is expected to end by
        // itself with exit code 1 and to print the reason.
        CompletedRun run = run_service_command(profile_arguments("model-settings-" + std::to_string(i), cases[i].settings));
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_TRUE(has(run.output, cases[i].reason)) << run.output;
    }
}

}  // namespace halvex::test
