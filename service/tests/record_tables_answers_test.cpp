/*
 * Asks the running service questions about stored records and checks the totals it answers with as
 * those records change. Each test stores records through the API for a freshly made organisation,
 * asks for a total and looks for the bold figure in the answer. Asking once builds the kept
 * tables, asking again reads them, and a write in between has to make the next answer count the
 * new data. Separation of organisations, partly loaded sources and simultaneous questions are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/dataset_imports.h"
#include "support/service_test.h"
#include "support/stored_records.h"

namespace halvex::test {

namespace {

const std::string total_question = "What is the total amount in orders?";

// Makes one record per amount, with the amount as text and the region set by parity: 10 gives
// North, 5 gives South. The fields of `extra` are merged into each record last, so they win over a
// field of the same name.
std::vector<nlohmann::ordered_json> orders(const std::vector<int>& amounts, const nlohmann::ordered_json& extra = nlohmann::ordered_json::object()) {
    std::vector<nlohmann::ordered_json> rows;
    for (int amount : amounts) {
        nlohmann::ordered_json row = {{"amount", std::to_string(amount)}, {"region", amount % 2 == 0 ? "North" : "South"}};
        row.update(extra);
        rows.push_back(row);
    }
    return rows;
}

// Looks for the figure with its bold marks on both sides, so "60" is not found inside a bold 160
// or 600.
bool gives(const std::string& answer, const std::string& figure) { return answer.find("**" + figure + "**") != std::string::npos; }

}  // namespace

// Questions on an integration's stored records run on the tables they are kept in, rebuilt when the
// records change.
class RecordTablesAnswersTest : public ServiceTest {
protected:
    // A new user and organisation for each test, so totals start from no records.
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    DatasetApi api(const std::string& in) const { return DatasetApi(client, user, in); }

    // The organisation's integration_data documents, in stored order.
    nlohmann::json stored_documents(const std::string& in) {
        nlohmann::json query = {{"method", "equal"}, {"attribute", "organisation_id"}, {"values", {in}}};
        Reply listed = client.v1("GET", documents_path + "integration_data/documents" + queries({query}), std::nullopt, user.session());
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(listed.status, 200) << listed.text;
        return listed.body["documents"];
    }

    TestUser user;
    std::string organisation;
};

TEST_F(RecordTablesAnswersTest, QuestionsSeeRecordsAsTheyAreCreatedUpdatedAndDeleted) {
    store_records(client, user, organisation, "orders", orders({10, 20, 30}));
    std::string answer = api(organisation).ask(total_question);
    EXPECT_TRUE(gives(answer, "60")) << answer;
    EXPECT_TRUE(gives(api(organisation).ask(total_question), "60")) << "asked again from the kept tables";

    // Storing again under the same name adds to the source instead of replacing it: 60 + 5 = 65.
    store_records(client, user, organisation, "orders", orders({5}));
    answer = api(organisation).ask(total_question);
    EXPECT_TRUE(gives(answer, "65")) << "after a record was created: " << answer;

    nlohmann::json first = stored_documents(organisation)[0];
    nlohmann::ordered_json raw = nlohmann::ordered_json::parse(first["raw_data"].get<std::string>());
    // Worked out from whichever record is listed first, so the test does not depend on the stored
    // order. If that record holds 10, the new total is 65 - 10 + 110 = 165.
    int updated_total = 65 - std::stoi(raw["amount"].get<std::string>()) + 110;
    raw["amount"] = "110";
    // raw_data is itself a JSON string inside the document, so the changed record is serialized
    // again before it is sent.
    Reply updated = client.v1("PATCH", documents_path + "integration_data/documents/" + first["$id"].get<std::string>(),
                              nlohmann::json{{"data", {{"raw_data", raw.dump()}}}}, user.session());
    ASSERT_EQ(updated.status, 200) << updated.text;
    answer = api(organisation).ask(total_question);
    EXPECT_TRUE(gives(answer, std::to_string(updated_total))) << "after a record was updated: " << answer;

    // Stored before orders is removed, so that a source is left to answer the last question.
    store_records(client, user, organisation, "refunds", orders({7, 9}));
    // The source is removed by its id, "file_orders", not by the name "orders" it was stored
    // under.
    Reply removed = api(organisation).remove("file_orders");
    ASSERT_EQ(removed.status, 200) << removed.text;
    answer = api(organisation).ask(total_question);
    EXPECT_FALSE(gives(answer, std::to_string(updated_total))) << "after the source was deleted: " << answer;
    // Names no source this time. Only the refunds remain, so 7 + 9 = 16, and any order still
    // counted would raise the figure.
    answer = api(organisation).ask("What is the total amount?");
    EXPECT_TRUE(gives(answer, "16")) << "the source left answers: " << answer;
}

TEST_F(RecordTablesAnswersTest, AnOrganisationsTablesNeverAnswerAnother) {
    std::string other = create_organisation(client, user, "Other");
    store_records(client, user, organisation, "orders", orders({10, 20, 30}));
    store_records(client, user, other, "orders", orders({1, 2, 3}));
    struct Case {
        std::string organisation;
        std::string figure;
    };
    // The first organisation is asked again after the second, which shows that building the second
    // one's tables left the first one's in place.
    for (const Case& c : {Case{organisation, "60"}, Case{other, "6"}, Case{organisation, "60"}}) {
        std::string answer = api(c.organisation).ask(total_question);
        EXPECT_TRUE(gives(answer, c.figure)) << answer;
    }
    // A write to one organisation changes its total alone: 1 + 2 + 3 + 4 = 10, while the other
    // stays at 60.
    store_records(client, user, other, "orders", orders({4}));
    for (const Case& c : {Case{organisation, "60"}, Case{other, "10"}}) {
        std::string answer = api(c.organisation).ask(total_question);
        EXPECT_TRUE(gives(answer, c.figure)) << answer;
    }
}

TEST_F(RecordTablesAnswersTest, APartialSourceStillSaysWhichPartItCovers) {
    // Every record states that its source has 1,000 rows although three are stored, so the answer
    // has to say that its total of 60 covers only a part.
    store_records(client, user, organisation, "orders", orders({10, 20, 30}, {{"_totalRows", 1000}}));
    for (int asked = 0; asked < 2; ++asked) {  // built, then read from the kept tables
        std::string answer = api(organisation).ask(total_question);
        EXPECT_TRUE(gives(answer, "60")) << answer;
        EXPECT_NE(answer.find("based on the first 3 of 1,000 rows"), std::string::npos) << answer;
    }
}

TEST_F(RecordTablesAnswersTest, ConcurrentQuestionsWhileTheTablesAreRebuiltGetWholeAnswers) {
    // 300 records of 2 make 600. The single record added below makes 601, so an answer from the
    // stale tables differs by one and shows.
    std::vector<int> amounts(300, 2);
    store_records(client, user, organisation, "orders", orders(amounts));
    EXPECT_TRUE(gives(api(organisation).ask(total_question), "600"));
    store_records(client, user, organisation, "orders", orders({1}));  // the tables are stale again
    // Sized before the threads start and not resized afterwards, so the references they hold stay
    // valid, and each thread writes a string of its own.
    std::vector<std::string> answers(3);  // as many questions as one user may have under way
    std::vector<std::thread> askers;
    for (std::string& answer : answers) askers.emplace_back([this, &answer] { answer = api(organisation).ask(total_question); });
    // The answers may be read only once every thread has finished writing its own.
    for (std::thread& asker : askers) asker.join();
    for (const std::string& answer : answers) EXPECT_TRUE(gives(answer, "601")) << answer;
}

}  // namespace halvex::test
