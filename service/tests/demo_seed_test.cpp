/*
 * Runs the service's demo seeding command and checks through the HTTP API what it left behind. The
 * password printed by the command signs the demo user in; that session leads to the user's
 * organisation, and the organisation to its settings and imported records, so each step needs a
 * value from an earlier one. The command is then run again to compare the password and the record
 * count.
 */
#include <regex>

#include "support/service_test.h"

namespace halvex::test {

namespace {

// The captured group runs to the next white space. A failed search leaves match without entries,
// and the empty string returned then makes the caller stop.
std::string seeded_password(const CompletedRun& run) {
    std::smatch match;
    std::regex_search(run.output, match, std::regex("password: (\\S+)"));
    return match.size() > 1 ? match[1].str() : "";
}

nlohmann::json equal(const std::string& attribute, const std::string& value) {
    return {{"method", "equal"}, {"attribute", attribute}, {"values", {value}}};
}

}  // namespace

using DemoSeedTest = ServiceTest;

// The demo workspace is a signed-in user's organisation with a CSV import stored as the client's file
// import stores it, and seeding twice changes nothing.
TEST_F(DemoSeedTest, SeedsAWorkspaceWithAnImportedSalesFileOnce) {
    CompletedRun first = run_service_command({"--seed-demo", "--data", service.data_dir().string()});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    std::string password = seeded_password(first);
    ASSERT_FALSE(password.empty()) << first.output;

    Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", "demo@halvex.local"}, {"password", password}});
    ASSERT_EQ(session.status, 201) << session.text;
    // The session travels in a plain header: the value the sign-in returned is sent back on later
    // /v1 calls, and the jwt obtained with it serves the /settings calls.
    Headers demo = {{"X-Fallback-Cookies", session.header("x-fallback-cookies")}};
    std::string user_id = session.body["userId"];
    std::string jwt = client.v1("POST", "/v1/account/jwts", nlohmann::json::object(), demo).body["jwt"];

    Reply membership = client.v1("GET", documents_path + "user_organisations/documents" + queries({equal("user_id", user_id)}), std::nullopt, demo);
    ASSERT_EQ(membership.body["total"], 1);
    std::string organisation = membership.body["documents"][0]["organisation_id"];

    Reply context = client.api("GET", "/settings?organisationId=" + organisation + "&settingKey=workspace_context&limit=1", jwt);
    // setting_value holds JSON as text, so it is parsed a second time.
    nlohmann::json workspace = nlohmann::json::parse(context.body["documents"][0]["setting_value"].get<std::string>());
    EXPECT_FALSE(workspace["companyName"].get<std::string>().empty());
    EXPECT_FALSE(workspace["description"].get<std::string>().empty());

    Reply configs = client.api("GET", "/settings?userId=" + user_id + "&organisationId=" + organisation + "&settingKey=integrations_config&limit=1", jwt);
    nlohmann::json entries = nlohmann::json::parse(configs.body["documents"][0]["setting_value"].get<std::string>());
    ASSERT_EQ(entries.size(), 1u);
    const nlohmann::json& entry = entries[0];
    EXPECT_EQ(entry["type"], "csv");
    EXPECT_EQ(entry["name"], "sales_orders");
    EXPECT_EQ(entry["endpoints"], nlohmann::json::array());
    EXPECT_EQ(entry["id"].get<std::string>().rfind("file_", 0), 0u);

    // The limit of 5000 lies well above the 300 records allowed below, so that one page can hold
    // them all for the loop.
    Reply records = client.v1("GET", documents_path + "integration_data/documents" +
                                         queries({equal("organisation_id", organisation), {{"method", "limit"}, {"values", {5000}}}}),
                              std::nullopt, demo);
    ASSERT_GT(records.body["total"].get<int>(), 200);
    ASSERT_LE(records.body["total"].get<int>(), 300);
    int index = 0;
    for (const auto& document : records.body["documents"]) {
        EXPECT_EQ(document["integration_id"], entry["id"]);
        EXPECT_EQ(document["endpoint_id"], "csv_sales_orders.csv");
        EXPECT_EQ(document["source_type"], "csv");
        EXPECT_EQ(document["data_type"], "sales_orders");
        // Labels count from 1 and _rowIndex from 0: the first record is Row 1 with _rowIndex 0.
        // The records must therefore arrive in row order, though the query names no order.
        EXPECT_EQ(document["label"], "sales_orders - Row " + std::to_string(index + 1));
        // ordered_json keeps the keys as written. Plain json sorts them, which would put _rowIndex
        // ahead of order_id.
        nlohmann::ordered_json row = nlohmann::ordered_json::parse(document["raw_data"].get<std::string>());
        EXPECT_EQ(row.begin().key(), "order_id");
        EXPECT_EQ(row["_rowIndex"], index);
        EXPECT_EQ(row["_totalRows"], records.body["total"]);
        EXPECT_FALSE(row["order_date"].get<std::string>().empty());
        ++index;
    }

    CompletedRun second = run_service_command({"--seed-demo", "--data", service.data_dir().string()});
    EXPECT_EQ(seeded_password(second), password);
    EXPECT_EQ(client.v1("GET", documents_path + "integration_data/documents" + queries({equal("organisation_id", organisation)}), std::nullopt, demo)
                  .body["total"], records.body["total"]);
}

}  // namespace halvex::test
