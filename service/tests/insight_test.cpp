/*
 * Tests insight detection at two levels: the rules called directly on rows built in memory, and
 * the HTTP endpoints that run them over stored records. The rule tests derive their expected
 * figures from generated rows and find results by fingerprint or by column. The endpoint tests use
 * the demo workspace and follow findings through generation, listing, repeated generation and
 * investigation, then check who is refused. A small test of number formatting sits between them,
 * since the findings quote such figures in their text.
 */
#include <map>

#include "core/clock.h"
#include "core/figure_format.h"
#include "insights/insight_detector.h"
#include "support/demo_session.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// The evidence is stored as a string of JSON, so it has to be parsed before the rule can be
// compared.
std::vector<nlohmann::json> with_rule(const nlohmann::json& insights, const std::string& rule) {
    std::vector<nlohmann::json> found;
    for (const auto& insight : insights)
        if (nlohmann::json::parse(insight["evidence_json"].get<std::string>())["rule"] == rule) found.push_back(insight);
    return found;
}

// A source of typed rows built from text cells, as the dataset reader gives it.
DatasetSource source_of(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    DatasetSource source;
    source.integration_id = "file_1";
    source.endpoint_id = "csv_orders.csv";
    source.name = "orders";
    source.columns = columns;
    for (const auto& cells : rows) {
        std::vector<DatasetValue> row;
        for (const std::string& cell : cells) row.push_back(parse_dataset_value(cell));
        source.rows.push_back(row);
    }
    // A column's kind comes from the first row alone, and a blank cell there counts as text. So
    // there must be at least one row, and the first must have a cell for each column.
    for (std::size_t column = 0; column < columns.size(); ++column)
        source.column_kinds.push_back(source.rows[0][column].present() ? source.rows[0][column].kind : DatasetValue::Kind::text);
    source.total_rows = rows.size();
    return source;
}

}  // namespace

// Each rule fires on what it is meant to find, states its figures, and stays quiet on ordinary data.
TEST(InsightRulesTest, FindOnlyWhatTheRecordsShow) {
    std::vector<std::vector<std::string>> rows;
    const char* customers[] = {"Acme", "Birch", "Cedar", "Delta", "Elm"};
    // 20 orders in October 2026, 30 in November, 5 in December (the running month); evenly spread customers.
    for (int index = 0; index < 55; ++index) {
        // The last digit of the day is the index modulo 9, so the days stay between 10 and 18 and
        // the dates are valid in all three months.
        std::string month = index < 20 ? "2026-10" : index < 50 ? "2026-11" : "2026-12";
        std::string amount = std::to_string(100 + index % 10);
        // The one extreme amount falls in November and, as 33 % 5 is 3, on an order of Delta. It
        // therefore drives the outlier, the monthly change and the concentration together.
        if (index == 33) amount = "5000";
        rows.push_back({"SO-" + std::to_string(index), month + "-1" + std::to_string(index % 9), customers[index % 5],
                        index % 10 == 0 ? "" : "North", amount});
    }
    DatasetSource source = source_of({"order_id", "order_date", "customer", "region", "amount"}, rows);
    // The current time is passed in, which keeps the result independent of the day the test runs.
    std::int64_t now = parse_dataset_value("2026-12-20").date_ms;
    std::vector<Finding> findings = detect_insights({{source}}, now);

    // The map points into the findings vector, which must stay unchanged while the pointers are in
    // use.
    std::map<std::string, const Finding*> by_fingerprint;
    for (const Finding& finding : findings) by_fingerprint[finding.fingerprint] = &finding;
    // This comparison has to precede the lookups below: operator[] adds a null entry for a
    // fingerprint that is absent, which would change the size.
    ASSERT_EQ(by_fingerprint.size(), findings.size()) << "fingerprints are unique";

    const Finding* missing = by_fingerprint["missing_values:file_1/csv_orders.csv:region"];
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->severity, "medium");  // 6 of 55 = 10.9%
    EXPECT_EQ(missing->evidence["missingRecords"], 6);
    EXPECT_EQ(missing->title, "6 of 55 orders records have no region");

    const Finding* outlier = by_fingerprint["outlier:file_1/csv_orders.csv:amount=order_id SO-33"];
    ASSERT_NE(outlier, nullptr);
    EXPECT_EQ(outlier->severity, "high");
    EXPECT_EQ(outlier->evidence["value"], 5000);

    // October's amounts sum to 2,090. November's would be 3,135, exactly half as much again, but
    // the large order lifts them to 8,032, well past the 0.5 checked below.
    const Finding* change = by_fingerprint["monthly_change:file_1/csv_orders.csv:amount@2026-11"];
    ASSERT_NE(change, nullptr) << "November against October; December is still running";
    EXPECT_GT(change->evidence["change"].get<double>(), 0.5);
    EXPECT_EQ(change->severity, "high");

    // Five customers share the orders evenly, but the large order puts most of the amount with one.
    const Finding* concentration = by_fingerprint["concentration:file_1/csv_orders.csv:customer=Delta"];
    // Delta has 11 orders: five of 103, five of 108 and the one of 5,000, which makes 6,055. All
    // 55 orders sum to 10,632, so its share is about 57%, although it has only a fifth of the
    // orders.
    ASSERT_NE(concentration, nullptr);
    EXPECT_EQ(concentration->evidence["measure"], "amount");
    EXPECT_NEAR(concentration->evidence["share"].get<double>(), 6055.0 / 10632.0, 1e-9);
    EXPECT_EQ(concentration->severity, "high");
    EXPECT_NE(concentration->description.find("holds 6,055 of the 10,632 total"), std::string::npos) << concentration->description;
    EXPECT_NE(outlier->title.find(": 5,000 ("), std::string::npos) << outlier->title;
    // The exact total also proves that the remaining columns and months raise nothing.
    EXPECT_EQ(findings.size(), 4u);

    for (const Finding& finding : findings) {
        EXPECT_FALSE(finding.evidence["whyGenerated"].get<std::string>().empty());
        EXPECT_EQ(finding.recommended_actions.size(), 3u);
        EXPECT_EQ(finding.source_label, "orders");
    }

    // The same records give the same findings; a source turned off for the feed gives none.
    EXPECT_EQ(detect_insights({{source}}, now).size(), findings.size());
    // The flag is changed on the same source, so the empty result can only come from the flag and
    // not from different rows.
    source.ai_feed_enabled = false;
    EXPECT_TRUE(detect_insights({{source}}, now).empty());
}

TEST(InsightRulesTest, EmptyFreeTextIsANoteWhileEmptyCategoriesAlert) {
    // 90 of 215 records without notes (each note its own text), 90 without a region (a few repeated values).
    std::vector<std::vector<std::string>> rows;
    for (int index = 0; index < 215; ++index) {
        // The same 90 rows are blank in both columns, about 42%, so any difference in severity
        // comes from the kind of content and not from the share missing.
        bool empty = index < 90;
        // The 125 notes that are filled in are all different because they end in the index, while
        // the region is either North or South.
        rows.push_back({"SO-" + std::to_string(index), empty ? "" : "Call back about delivery " + std::to_string(index),
                        empty ? "" : (index % 2 ? "North" : "South")});
    }
    std::vector<Finding> findings = detect_insights({{source_of({"order_id", "notes", "region"}, rows)}}, parse_dataset_value("2026-12-20").date_ms);
    std::map<std::string, std::string> severity_by_column;
    for (const Finding& finding : findings)
        if (finding.evidence["rule"] == "missing_values") severity_by_column[finding.evidence["column"]] = finding.severity;
    // Comparing the whole map also shows that order_id, which has no blanks, gets no such finding.
    EXPECT_EQ(severity_by_column, (std::map<std::string, std::string>{{"notes", "low"}, {"region", "high"}}));
}

TEST(FigureFormatTest, GroupsFiguresAndNeverOverflowsWholeCents) {
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
             {135391, "135,391"}, {-1234.5, "-1,234.50"}, {0.004, "0"}, {1e15, "1e+15"}, {1e300, "1e+300"}, {-2e20, "-2e+20"}})
        EXPECT_EQ(grouped_number(value), text) << value;
}

// The member sign_in_demo() calls the namespace function of the same name; without the test::
// qualifier the name would find the member itself. Until it runs, demo_jwt is empty and requests
// made with it carry no identity.
class InsightApiTest : public ServiceTest {
protected:
    // Seeds the demo workspace into the running service's data folder and signs its user in.
    void sign_in_demo() { demo_jwt = test::sign_in_demo(client, service).jwt; }

    std::string demo_jwt;
};

TEST_F(InsightApiTest, GeneratesFindingsFromTheDemoRecordsAndCountsReDetections) {
    sign_in_demo();
    EXPECT_EQ(client.api("GET", "/ai/insights", demo_jwt).body["data"], nlohmann::json::array());

    Reply first = client.api("POST", "/ai/insights/generate", demo_jwt, nlohmann::json::object());
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_GT(first.body["analysedRecords"].get<int>(), 200);
    // Nothing was stored before, so each finding detected in the first run must be new.
    EXPECT_EQ(first.body["created"], first.body["detected"]);

    Reply listed = client.api("GET", "/ai/insights", demo_jwt);
    // This is a reference into the first listing, which is kept unchanged as the baseline for the
    // comparison after the second run.
    const nlohmann::json& insights = listed.body["data"];
    ASSERT_EQ(insights.size(), first.body["detected"].get<std::size_t>());
    for (const auto& insight : insights) {
        // The API gives all of these members as strings, including recommended_actions, which is a
        // list on the Finding itself.
        for (const char* member : {"$id", "fingerprint", "title", "description", "source_label", "recommended_actions", "verification_link"})
            EXPECT_FALSE(insight[member].get<std::string>().empty()) << member << " of " << insight["title"];
        EXPECT_EQ(insight["status"], "new");
        EXPECT_EQ(insight["source_label"], "sales_orders");
        EXPECT_EQ(insight["occurrence_count"], 1);
        EXPECT_EQ(insight["first_detected_at"], insight["last_detected_at"]);
        EXPECT_TRUE(insight["severity"] == "high" || insight["severity"] == "medium" || insight["severity"] == "low");
        EXPECT_FALSE(nlohmann::json::parse(insight["evidence_json"].get<std::string>())["whyGenerated"].get<std::string>().empty());
    }
    // The demo's irregularities: rows without a region, one very large order, a dominant customer.
    auto missing = with_rule(insights, "missing_values");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(missing[0]["evidence_json"].get<std::string>())["column"], "region");
    // One match is enough here and for the key account below, since the rules may report other
    // outliers and concentrations in the demo data as well.
    bool large_order = false;
    for (const auto& outlier : with_rule(insights, "outlier"))
        large_order |= nlohmann::json::parse(outlier["evidence_json"].get<std::string>())["value"] == 27480;
    EXPECT_TRUE(large_order);
    bool key_account = false;
    for (const auto& concentration : with_rule(insights, "concentration"))
        key_account |= nlohmann::json::parse(concentration["evidence_json"].get<std::string>())["value"] == "Summit Sports Ltd";
    EXPECT_TRUE(key_account);

    Reply second = client.api("POST", "/ai/insights/generate", demo_jwt, nlohmann::json::object());
    ASSERT_EQ(second.status, 200) << second.text;
    // The records have not changed, so the second run finds the same fingerprints and has nothing
    // to create.
    EXPECT_EQ(second.body["created"], 0);
    Reply again = client.api("GET", "/ai/insights?limit=50", demo_jwt);
    ASSERT_EQ(again.body["data"].size(), insights.size()) << "re-detections are counted, not duplicated";
    // The two listings are matched by fingerprint and not by position, because updated detection
    // times may change the order.
    std::map<std::string, nlohmann::json> before;
    for (const auto& insight : insights) before[insight["fingerprint"]] = insight;
    // The timestamps are compared as text. This start value sorts after any that begins with an
    // ordinary year, so the first insight passes.
    std::string previous_detection = "9999";
    for (const auto& insight : again.body["data"]) {
        const nlohmann::json& earlier = before.at(insight["fingerprint"]);
        EXPECT_EQ(insight["$id"], earlier["$id"]);
        EXPECT_EQ(insight["occurrence_count"], 2);
        EXPECT_EQ(insight["first_detected_at"], earlier["first_detected_at"]);
        // Equality is allowed because both runs may fall within the same clock reading.
        EXPECT_GE(insight["last_detected_at"].get<std::string>(), earlier["last_detected_at"].get<std::string>());
        EXPECT_LE(insight["last_detected_at"].get<std::string>(), previous_detection) << "newest first";
        previous_detection = insight["last_detected_at"];
    }
    // The demo gives at least three findings, one for each rule checked above, so a limit of 2
    // really cuts the list. A limit of 0 is refused instead of being read as no limit or an empty
    // page.
    EXPECT_EQ(client.api("GET", "/ai/insights?limit=2", demo_jwt).body["data"].size(), 2u);
    EXPECT_EQ(client.api("GET", "/ai/insights?limit=0", demo_jwt).status, 400);

    Reply investigation = client.api("POST", "/ai/insights/" + insights[0]["$id"].get<std::string>() + "/investigate", demo_jwt, nlohmann::json::object());
    ASSERT_EQ(investigation.status, 200) << investigation.text;
    EXPECT_FALSE(investigation.body["conversationId"].get<std::string>().empty());
    // The prompt must quote the title, which ties the new conversation to the insight it was
    // opened from.
    EXPECT_NE(investigation.body["prompt"].get<std::string>().find(insights[0]["title"].get<std::string>()), std::string::npos);
}

TEST_F(InsightApiTest, AnswersOnlyMembersAndNeverInventsFindings) {
    TestUser user = sign_up(client);
    std::string organisation = create_organisation(client, user);
    // An organisation without any records gets an error with an explanation, not a successful run
    // with zero findings.
    Reply empty = client.api("POST", "/ai/insights/generate", user.jwt, nlohmann::json::object());
    EXPECT_EQ(empty.status, 422);
    EXPECT_NE(empty.body["error"].get<std::string>().find("nothing to analyse"), std::string::npos);
    EXPECT_EQ(client.api("GET", "/ai/insights", user.jwt).body["data"], nlohmann::json::array());

    // Records of a source whose AI feed is turned off are not analysed either.
    ASSERT_EQ(client.api("POST", "/settings", user.jwt,
                         nlohmann::json{{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"},
                                        {"settingValue", {{{"id", "file_costs"}, {"name", "costs"}, {"type", "csv"}, {"ai_feed_enabled", false}}}}})
                  .status,
              200);
    // A record has to exist for this step; without one, the earlier "nothing to analyse" answer
    // could not be told apart from the effect of the disabled feed.
    Reply record = client.v1("POST", documents_path + "integration_data/documents",
                             nlohmann::json{{"documentId", "unique()"},
                                            {"data", {{"integration_id", "file_costs"}, {"endpoint_id", "csv_costs.csv"}, {"organisation_id", organisation},
                                                      {"raw_data", "{\"item\":\"rent\",\"cost\":\"\"}"}}}},
                             user.session());
    ASSERT_EQ(record.status, 201) << record.text;
    Reply turned_off = client.api("POST", "/ai/insights/generate", user.jwt, nlohmann::json::object());
    // The status is the same as for an empty organisation, so the message is what distinguishes
    // the two cases.
    EXPECT_EQ(turned_off.status, 422);
    EXPECT_NE(turned_off.body["error"].get<std::string>().find("None of your data sources feeds the AI Feed"), std::string::npos);
    EXPECT_EQ(client.api("GET", "/ai/insights", user.jwt).body["data"], nlohmann::json::array());

    // The demo workspace is added only now, so the checks above ran before it was there. Each
    // request names its caller by token, which lets one client act for several users.
    sign_in_demo();
    std::string demo_insight =
        client.api("POST", "/ai/insights/generate", demo_jwt, nlohmann::json::object()).body["data"][0]["$id"];
    TestUser outsider = sign_up(client, "Outsider");
    // The insight exists, but for a user outside its organisation the answer is the same as for an
    // unknown id. Without a token the request fails earlier, with 401.
    EXPECT_EQ(client.api("POST", "/ai/insights/" + demo_insight + "/investigate", user.jwt, nlohmann::json::object()).status, 404);
    EXPECT_EQ(client.api("POST", "/ai/insights/" + demo_insight + "/investigate", "", nlohmann::json::object()).status, 401);
    // Naming an organisation the caller does not belong to is refused with 403, for reading as
    // well as for generating.
    EXPECT_EQ(client.api("GET", "/ai/insights?organisationId=" + organisation, demo_jwt).status, 403);
    EXPECT_EQ(client.api("POST", "/ai/insights/generate", demo_jwt, nlohmann::json{{"organisationId", organisation}}).status, 403);
    // This user has just signed up and has created no organisation, so there is none to generate
    // for and the answer is 400.
    EXPECT_EQ(client.api("POST", "/ai/insights/generate", outsider.jwt, nlohmann::json::object()).status, 400);
    // The demo's findings now exist in the same service, yet this user's list must still be empty.
    EXPECT_EQ(client.api("GET", "/ai/insights", user.jwt).body["data"], nlohmann::json::array());
}

}  // namespace halvex::test
