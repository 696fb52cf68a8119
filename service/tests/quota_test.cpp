#include "core/clock.h"
#include "storage/database.h"
#include "support/service_test.h"
#include "usage/usage_store.h"

namespace halvex::test {

namespace {

std::string collection(const std::string& name) { return documents_path + name + "/documents"; }

}  // namespace

using QuotaTest = ServiceTest;

TEST_F(QuotaTest, BillingFieldsAreTheServicesToSet) {
    TestUser member = sign_up(client);
    std::string organisation = create_organisation(client, member);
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
        if (c.method == "POST") body["documentId"] = "unique()";
        Reply reply = client.v1(c.method, c.path, body, member.session());
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.text;
    }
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
    EXPECT_GT(usage.tokens_used(UsageStore::account_of("", loner.id), utc_month(now_ms())), 0);
    EXPECT_EQ(usage.tokens_used(UsageStore::account_of("", "someone-else"), utc_month(now_ms())), 0);
}

}  // namespace halvex::test
