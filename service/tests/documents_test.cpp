/*
 * Checks how documents of a collection are created, listed, changed and refused over the /v1 REST
 * API. SetUp stores five numbered documents in a new organisation, and the tests read them by id
 * or through list, whose queries are JSON objects. numbers reduces a reply to the n of its
 * documents, so an expected result is a short list of integers. Refusals are checked by status
 * and, in several tests, by the type that names the reason.
 */
#include "support/service_test.h"

namespace halvex::test {

namespace {

const std::string records = documents_path + "integration_data/documents";

// Takes the values as an array. A document matches when its attribute equals one of them, so n
// with 0, 4 and 99 finds the two documents that exist.
nlohmann::json equal(const std::string& attribute, nlohmann::json values) {
    return {{"method", "equal"}, {"attribute", attribute}, {"values", std::move(values)}};
}

}  // namespace

// Each test starts with documents n = 0 to 4, of which 0, 2 and 4 belong to integration even, 1
// and 3 to odd. ids has them in the same order, so ids[1] is the document with n = 1. A creation
// that fails ends SetUp, and the test body is not run.
class DocumentsTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
        for (int index = 0; index < 5; ++index) {
            Reply created = client.v1("POST", records,
                                      nlohmann::json{{"documentId", "unique()"},
                                                     {"data", {{"organisation_id", organisation}, {"integration_id", index % 2 ? "odd" : "even"}, {"n", index}}}},
                                      user.session());
            ASSERT_EQ(created.status, 201) << created.text;
            ids.push_back(created.body["$id"]);
        }
    }

    Reply list(const std::vector<nlohmann::json>& query) { return client.v1("GET", records + queries(query), std::nullopt, user.session()); }

    std::vector<int> numbers(const Reply& reply) {
        std::vector<int> result;
        for (const auto& document : reply.body["documents"]) result.push_back(document["n"]);
        return result;
    }

    TestUser user;
    std::string organisation;
    std::vector<std::string> ids;
};

TEST_F(DocumentsTest, CreatedDocumentIsFlatWithSystemMembers) {
    Reply document = client.v1("GET", records + "/" + ids[0], std::nullopt, user.session());
    ASSERT_EQ(document.status, 200);
    EXPECT_EQ(document.body["$id"], ids[0]);
    EXPECT_EQ(document.body["$collectionId"], "integration_data");
    EXPECT_EQ(document.body["$databaseId"], database_id);
    EXPECT_TRUE(document.body["$permissions"].is_array());
    EXPECT_EQ(document.body["n"], 0);
    // The requested unique() is replaced by a generated id of 20 lowercase hexadecimal digits.
    EXPECT_EQ(ids[0].size(), 20u);
    EXPECT_EQ(ids[0].find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(DocumentsTest, QueriesFilterOrderAndPage) {
    struct Case {
        std::vector<nlohmann::json> query;
        std::vector<int> expected;
        // Counts the matches before limit and offset apply: limit 2 with offset 2 returns
        // documents 2 and 3 but still a total of 5.
        int total;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4}, 5},
        {{equal("integration_id", {"odd"})}, {1, 3}, 2},
        {{equal("n", {0, 4, 99})}, {0, 4}, 2},
        {{equal("integration_id", {"even"}), {{"method", "orderDesc"}, {"attribute", "n"}}}, {4, 2, 0}, 3},
        {{{{"method", "orderDesc"}, {"attribute", "$createdAt"}}, {{"method", "limit"}, {"values", {2}}}}, {4, 3}, 5},
        {{{{"method", "limit"}, {"values", {2}}}, {{"method", "offset"}, {"values", {2}}}}, {2, 3}, 5},
        {{equal("organisation_id", {"someone-else"})}, {}, 0},
    };
    for (const Case& c : cases) {
        Reply reply = list(c.query);
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(numbers(reply), c.expected) << nlohmann::json(c.query).dump();
        EXPECT_EQ(reply.body["total"], c.total) << nlohmann::json(c.query).dump();
    }
}

TEST_F(DocumentsTest, InvalidQueriesAreRefused) {
    // In turn: the method search, an attribute that is not a plain name, a negative limit and a
    // query that is no object. Each fails the whole request instead of being ignored.
    for (const nlohmann::json& query : {nlohmann::json{{"method", "search"}, {"attribute", "n"}, {"values", {"x"}}},
                                        equal("n') OR 1=1 --", {1}), nlohmann::json{{"method", "limit"}, {"values", {-1}}},
                                        nlohmann::json("not an object")}) {
        Reply reply = list({query});
        EXPECT_EQ(reply.status, 400) << query.dump();
        EXPECT_EQ(reply.body["type"], "general_query_invalid") << query.dump();
    }
}

TEST_F(DocumentsTest, UpdateChangesOnlyTheGivenAttributes) {
    // label is new to this document, so a PATCH can add an attribute while it keeps the others.
    // The separate read afterwards shows that the change was stored, not just echoed.
    Reply updated = client.v1("PATCH", records + "/" + ids[1], nlohmann::json{{"data", {{"label", "renamed"}}}}, user.session());
    ASSERT_EQ(updated.status, 200) << updated.text;
    EXPECT_EQ(updated.body["label"], "renamed");
    EXPECT_EQ(updated.body["n"], 1);
    Reply read = client.v1("GET", records + "/" + ids[1], std::nullopt, user.session());
    EXPECT_EQ(read.body["label"], "renamed");
    EXPECT_EQ(read.body["integration_id"], "odd");
}

TEST_F(DocumentsTest, CustomIdsAreKeptAndDuplicatesRefused) {
    nlohmann::json body = {{"documentId", "my-record.1"}, {"data", {{"organisation_id", organisation}}}};
    EXPECT_EQ(client.v1("POST", records, body, user.session()).body["$id"], "my-record.1");
    Reply duplicate = client.v1("POST", records, body, user.session());
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(duplicate.body["type"], "document_already_exists");
}

TEST_F(DocumentsTest, MissingThingsAnswer404WithTheirType) {
    struct Case {
        std::string method;
        std::string path;
        std::string type;
    } cases[] = {
        {"GET", records + "/no-such-id", "document_not_found"},
        {"PATCH", records + "/no-such-id", "document_not_found"},
        {"GET", documents_path + "no_such_collection/documents", "collection_not_found"},
        {"GET", "/v1/databases/other-database/collections/integration_data/documents", "database_not_found"},
    };
    for (const Case& c : cases) {
        // PATCH gets an empty change, so the missing document is what it is refused for.
        Reply reply = client.v1(c.method, c.path, c.method == "PATCH" ? std::optional(nlohmann::json{{"data", nlohmann::json::object()}}) : std::nullopt,
                                user.session());
        EXPECT_EQ(reply.status, 404) << c.path;
        EXPECT_EQ(reply.body["type"], c.type) << c.path;
    }
}

TEST_F(DocumentsTest, BadDocumentBodiesAreRefused) {
    // The first body gives data as JSON text, which parses but is an array and not an object. The
    // others have a space in an attribute name and an id that begins with a dash.
    for (const nlohmann::json& body : {nlohmann::json{{"documentId", "unique()"}, {"data", "[1]"}},
                                       nlohmann::json{{"documentId", "unique()"}, {"data", {{"bad name", 1}, {"organisation_id", organisation}}}},
                                       nlohmann::json{{"documentId", "-starts-with-dash"}, {"data", {{"organisation_id", organisation}}}}})
        EXPECT_EQ(client.v1("POST", records, body, user.session()).status, 400) << body.dump();
    EXPECT_EQ(client.send("POST", records, "{not json", user.session()).status, 400);
}

}  // namespace halvex::test
