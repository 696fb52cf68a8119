/*
 * Sets up a spreadsheet import that was cut short and checks that the chat answer admits it. The
 * fixture signs up a user with an organisation, saves the integration's settings entry, then
 * stores the rows and a summary as separate documents that share the integration and endpoint ids.
 * The test asks a question over the chat endpoint and looks for the figure and its caveat in the
 * answer text.
 */
#include "core/clock.h"
#include "support/chat_events.h"
#include "support/service_test.h"

namespace halvex::test {

// A spreadsheet imported the way the Web UI imports one: its configuration entry, the first 300 of
// its 1,000 rows as records, and the summary record that says the rest were not stored.
class ImportedDatasetTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
        Reply config = client.api("POST", "/settings", user.jwt,
                                  nlohmann::json{{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"},
                                                 {"settingValue", {{{"id", integration}, {"name", "Quarterly sales"}, {"type", "csv"}, {"endpoints", nlohmann::json::array()}}}}});
        // A fatal failure during SetUp, including one inside store(), makes GoogleTest skip the
        // test body, so no question is asked about half-built data.
        ASSERT_EQ(config.status, 200) << config.text;
        // The values 1 to 300 are stored as text and sum to 300 * 301 / 2 = 45,150, the figure the
        // test expects. The dates run from 2024-03-01 to 2024-03-28 and repeat; days below 10 need
        // the added zero, so index 8 gives "09" and index 9 gives "10".
        for (int index = 0; index < 300; ++index) {
            nlohmann::json row = {{"Rep Name", index % 2 == 0 ? "Noor" : "Sam"}, {"Deal Value", std::to_string(index + 1)},
                                  {"Closed On", "2024-03-" + std::string(index % 28 < 9 ? "0" : "") + std::to_string(index % 28 + 1)},
                                  {"_rowIndex", index}, {"_totalRows", 1000}};
            store(row.dump(), endpoint + "_row_" + std::to_string(index), "Quarterly sales - Row " + std::to_string(index + 1));
        }
        nlohmann::json summary = {{"headers", {"Rep Name", "Deal Value", "Closed On"}}, {"totalRows", 1000}, {"storedRows", 300}, {"truncated", true},
                                  {"note", "Truncated. Showing 300 of 1000 rows."}};
        store(summary.dump(), endpoint + "_summary", "Quarterly sales - Summary (1000 total rows)");
    }

    void store(const std::string& raw, const std::string& key, const std::string& label) {
        // The row travels as a string of JSON inside the document's own JSON, which is why callers
        // pass the result of dump().
        nlohmann::json data = {{"integration_id", integration}, {"endpoint_id", endpoint}, {"source_type", "csv"}, {"data_type", "Quarterly sales"},
                               {"organisation_id", organisation}, {"raw_data", raw}, {"record_key", key}, {"label", label},
                               {"synced_at", iso8601(now_ms())}};
        Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}},
                                 user.session());
        ASSERT_EQ(stored.status, 201) << stored.text;
    }

    std::string ask(const std::string& question) {
        Reply reply = client.api("POST", "/ai/chat", user.jwt, nlohmann::json{{"message", question}, {"mode", "chat"}});
        // ASSERT_EQ needs a function that returns void, so a bad status is recorded here and the
        // answer is still extracted.
        EXPECT_EQ(reply.status, 200) << reply.text;
        return answer_text(events_of(reply.text));
    }

    TestUser user;
    std::string organisation;
    const std::string integration = "file_66a1b2c3d4e5f60718293a4b";
    const std::string endpoint = "csv_Quarterly sales.csv";
};

TEST_F(ImportedDatasetTest, FiguresFromATruncatedImportSayTheyCoverTheStoredRowsOnly) {
    std::string total = ask("What is the total deal value in Quarterly sales?");
    EXPECT_NE(total.find("45,150"), std::string::npos) << total;
    EXPECT_NE(total.find("Quarterly sales"), std::string::npos) << total;
    EXPECT_NE(total.find("based on the first 300 of 1,000 rows"), std::string::npos) << total;
}

}  // namespace halvex::test
