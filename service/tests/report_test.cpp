/*
 * Asks the analyst over the chat endpoint to create a report, then checks what was saved through
 * the reports API. The chat reply is a stream of events, which a helper joins back into the
 * answer's text. The tests cover the content of a saved report and its audit entries, who may list
 * or delete it, and a request from a user with no data, which must save nothing.
 */
#include "support/demo_sign_in.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// Joins the content of the "token" events and skips events of other types. For example, two token
// events holding "Hel" and "lo" give "Hello".
std::string answer_text(const std::string& stream) {
    std::string text;
    for (std::size_t at = 0; (at = stream.find("data: ", at)) != std::string::npos;) {
        std::size_t end = stream.find('\n', at);
        // The JSON starts after the six characters of "data: " and runs to the end of the line, so
        // an event has to fit on one line.
        nlohmann::json event = nlohmann::json::parse(stream.substr(at + 6, end - at - 6));
        if (event["type"] == "token") text += event["content"].get<std::string>();
        // Continues from the end of this event. When the last line has no newline this is npos,
        // and the next search ends the loop.
        at = end;
    }
    return text;
}

bool has_action(const nlohmann::json& entries, const std::string& action) {
    return std::any_of(entries.begin(), entries.end(), [&](const nlohmann::json& entry) { return entry["action"] == action; });
}

}  // namespace

class ReportTest : public ServiceTest {
protected:
    void SetUp() override { demo = sign_in_demo(service, client); }

    // `query` is appended as it is, so it must begin with "&" and already be encoded.
    nlohmann::json reports(const TestUser& owner, const std::string& query = "") {
        Reply listed = client.api("GET", "/reports?userId=" + url_encode(owner.id) + query, owner.jwt);
        EXPECT_EQ(listed.status, 200) << listed.text;
        return listed.body["documents"];
    }

    TestUser demo;
};

TEST_F(ReportTest, TheAnalystSavesARequestedReportComputedFromTheData) {
    Reply asked = client.api("POST", "/ai/chat", demo.jwt,
                             nlohmann::json{{"message", "Create a report from my latest sales data"}, {"mode", "chat"}, {"source", "halvex-agent"}});
    ASSERT_EQ(asked.status, 200) << asked.text;
    std::string answer = answer_text(asked.text);

    nlohmann::json listed = reports(demo, "&limit=100");
    ASSERT_EQ(listed.size(), 1u);
    const nlohmann::json& document = listed[0];
    std::string title = document["title"];
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(title.rfind("Report: ", 0), 0u) << title;
    // The title is written as literal Markdown (the dataset's name may hold Markdown characters).
    EXPECT_EQ(answer.rfind("I created the report **Report: ", 0), 0u) << answer;
    EXPECT_NE(answer.find("** and saved it to Reports."), std::string::npos) << answer;
    EXPECT_EQ(document["$id"], document["id"]);
    EXPECT_FALSE(document["period"].get<std::string>().empty());
    EXPECT_FALSE(document["created_at"].get<std::string>().empty());

    // The report's body is stored as a string of JSON inside the document and needs parsing of its
    // own.
    nlohmann::json body = nlohmann::json::parse(document["report_json"].get<std::string>());
    EXPECT_EQ(body["title"], title);
    EXPECT_FALSE(body["summary"].get<std::string>().empty());
    // Collects the distinct types, so a report may have several components of one type, or further
    // types, and still pass.
    std::set<std::string> types;
    for (const auto& component : body["components"]) types.insert(component["type"]);
    for (const char* type : {"metric", "table", "chart"}) EXPECT_TRUE(types.count(type)) << type;
    EXPECT_FALSE(body["insights"].empty());
    EXPECT_FALSE(body["recommendations"].empty());
    EXPECT_TRUE(has_action(client.api("GET", "/agent/audit", demo.jwt).body["data"], "report.saved"));
}

TEST_F(ReportTest, ReportsBelongToTheirOwnerOnly) {
    // The reply is not looked at here; the count below fails if no report was saved.
    client.api("POST", "/ai/chat", demo.jwt, nlohmann::json{{"message", "Create a report of my sales"}, {"mode", "chat"}});
    nlohmann::json listed = reports(demo);
    ASSERT_EQ(listed.size(), 1u);
    std::string id = listed[0]["id"];

    TestUser other = sign_up(client, "Other");
    std::string other_organisation = create_organisation(client, other, "Other Co");
    EXPECT_EQ(reports(other), nlohmann::json::array());
    // Asking for another user's or organisation's reports is refused with 403, while deleting
    // another user's report gives 404, the same status as for one that no longer exists. A limit
    // of 0 gives 400 and an empty token 401.
    EXPECT_EQ(client.api("GET", "/reports?userId=" + url_encode(demo.id), other.jwt).status, 403);
    EXPECT_EQ(client.api("GET", "/reports?organisationId=" + url_encode(other_organisation), demo.jwt).status, 403);
    EXPECT_EQ(client.api("GET", "/reports?limit=0", demo.jwt).status, 400);
    EXPECT_EQ(client.api("DELETE", "/reports/" + id, other.jwt).status, 404);
    EXPECT_EQ(client.api("DELETE", "/reports/" + id, "").status, 401);
    // The refused deletions above must have left the report in place.
    EXPECT_EQ(reports(demo).size(), 1u);

    Reply deleted = client.api("DELETE", "/reports/" + id, demo.jwt);
    EXPECT_EQ(deleted.status, 200) << deleted.text;
    EXPECT_EQ(reports(demo), nlohmann::json::array());
    // A second deletion finds nothing, so the call reports 404 rather than repeating its success.
    EXPECT_EQ(client.api("DELETE", "/reports/" + id, demo.jwt).status, 404);
    EXPECT_TRUE(has_action(client.api("GET", "/agent/audit", demo.jwt).body["data"], "report.delete"));
}

TEST_F(ReportTest, AReportRequestWithoutDataSavesNothing) {
    // Has an organisation but no records, so the analyst has nothing to compute from.
    TestUser empty = sign_up(client, "Empty");
    create_organisation(client, empty, "Empty Co");
    Reply asked = client.api("POST", "/ai/chat", empty.jwt, nlohmann::json{{"message", "Create a report from my latest sales data"}, {"mode", "chat"}});
    ASSERT_EQ(asked.status, 200) << asked.text;
    // Having no data is not an error of the request: the status is 200 and the answer's text
    // explains it.
    EXPECT_NE(answer_text(asked.text).find("no data to build a report"), std::string::npos) << asked.text;
    EXPECT_EQ(reports(empty), nlohmann::json::array());
}

}  // namespace halvex::test
