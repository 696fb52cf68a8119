/*
 * Tests the knowledge endpoint over HTTP: the dataset every account gets, uploading, listing and
 * deleting documents, who may reach them and which requests are refused. SetUp signs up a user and
 * looks up their dataset id, which upload and listed_names then send with each action; the
 * knowledge helpers post a body as that user or as another caller. Two tests also look behind the
 * API into the service's data folder, one reading rows from its database, the other checking the
 * stored files by document id.
 */
#include <filesystem>

#include "crypto/base64.h"
#include "storage/database.h"
#include "support/registration_support.h"
#include "support/service_test.h"

namespace halvex::test {

class KnowledgeTest : public ServiceTest {
protected:
    // The order matters: the dataset is looked up with the session that signing up creates.
    void SetUp() override {
        user = sign_up(client);
        dataset = dataset_of(user);
    }

    // The user's knowledge dataset as the Web UI finds it: their first `llm_user_settings` document.
    std::string dataset_of(const TestUser& owner) {
        Reply list = client.v1("GET", documents_path + "llm_user_settings/documents" +
                                          queries({{{"method", "equal"}, {"attribute", "userId"}, {"values", {owner.id}}},
                                                   {{"method", "limit"}, {"values", {1}}}}),
                               std::nullopt, owner.session());
        EXPECT_EQ(list.status, 200) << list.text;
        // An empty string stands for a missing dataset, so the caller can assert on it instead of
        // failing on an index into an empty list.
        if (list.body["documents"].empty()) return "";
        return list.body["documents"][0].value("datasetId", "");
    }

    // Takes the caller separately from the body, which lets a test send one user's dataset id with
    // another user's token.
    Reply knowledge(const nlohmann::json& body, const TestUser& caller) { return client.api("POST", "/agent/knowledge", caller.jwt, body); }
    Reply knowledge(const nlohmann::json& body) { return knowledge(body, user); }

    // Always targets the fixture user's dataset. The MIME type stays text/markdown unless given,
    // even for names with another extension.
    Reply upload(const std::string& name, const std::string& content, const std::string& mime = "text/markdown") {
        return knowledge({{"action", "uploadDocument"}, {"datasetId", dataset}, {"fileName", name}, {"mimeType", mime},
                          {"base64", base64_encode(content)}});
    }

    // Keeps the service's order, so tests can compare it directly. At most 100 names come back.
    std::vector<std::string> listed_names() {
        Reply list = knowledge({{"action", "listDocuments"}, {"datasetId", dataset}, {"maxDocuments", 100}});
        EXPECT_EQ(list.status, 200) << list.text;
        std::vector<std::string> names;
        for (const auto& document : list.body["data"]) names.push_back(document["name"]);
        return names;
    }

    TestUser user;
    std::string dataset;
};

TEST_F(KnowledgeTest, EveryAccountHasOneKnowledgeDataset) {
    ASSERT_FALSE(dataset.empty());
    EXPECT_EQ(dataset_of(user), dataset) << "looking again finds the same dataset";
    TestUser other = sign_up(client, "Other");
    EXPECT_NE(dataset_of(other), dataset);

    Reply created = visitor_post(client, "/onboarding/register",
                                 {{"name", "Ada"}, {"email", "ada@example.test"}, {"password", "difference engine"}, {"organisationName", "Engines"}});
    ASSERT_EQ(created.status, 201) << created.text;
    // Registration itself records the dataset, before anyone looks for it.
    Database database(service.data_dir() / "halvex.db");
    Connection connection = database.connect();
    // Read straight from the database, since asking through dataset_of would be the very lookup
    // that must not be needed. Rows are found by the id that registration returned.
    Statement rows = connection.prepare("SELECT data FROM documents WHERE collection = 'llm_user_settings' AND created_by = ?");
    rows.add(created.body["userId"].get<std::string>());
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(nlohmann::json::parse(rows.text(0))["name"], "Knowledge");
    // A second step without a row proves that registration recorded exactly one dataset.
    EXPECT_FALSE(rows.step());
}

TEST_F(KnowledgeTest, UploadsAreIndexedByTypeListedNewestFirstAndDeleted) {
    Reply notes = upload("Returns policy.md", "# Returns\n\nRefunds within 30 days.\n");
    ASSERT_EQ(notes.status, 200) << notes.text;
    EXPECT_EQ(notes.body["document"]["indexing_status"], "completed");
    // Words are counted between white space, so the heading mark is one too: "#", "Returns",
    // "Refunds", "within", "30", "days." make 6.
    EXPECT_EQ(notes.body["document"]["word_count"], 6);
    // The explicit length of 10 keeps the zero byte and the byte after it; without it the string
    // would end after the 8 characters of "%PDF-1.7".
    Reply pdf = upload("scan.pdf", std::string("%PDF-1.7\0\xff", 10), "application/pdf");
    ASSERT_EQ(pdf.status, 200) << pdf.text;
    EXPECT_EQ(pdf.body["document"]["indexing_status"], "not_indexed");
    // A document that is not indexed is still stored and listed, but has no word count at all
    // rather than a count of 0.
    EXPECT_FALSE(pdf.body["document"].contains("word_count"));
    // All three go up with the same MIME type and differ in their extension, one of them in
    // capitals.
    for (const char* name : {"a.txt", "b.CSV", "c.json"}) EXPECT_EQ(upload(name, "x y").body["document"]["indexing_status"], "completed") << name;

    EXPECT_EQ(listed_names(), (std::vector<std::string>{"c.json", "b.CSV", "a.txt", "scan.pdf", "Returns policy.md"}));
    std::string id = notes.body["document"]["id"];
    EXPECT_EQ(knowledge({{"action", "deleteDocument"}, {"datasetId", dataset}, {"documentId", id}}).status, 200);
    EXPECT_EQ(listed_names().size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(service.data_dir() / "knowledge" / id)) << "the file goes with its document";
    // Deleting again is reported as not found, so a repeated request does not pass for a success.
    EXPECT_EQ(knowledge({{"action", "deleteDocument"}, {"datasetId", dataset}, {"documentId", id}}).status, 404);
    // The other document's file must survive: a delete removes one file, not the folder.
    EXPECT_TRUE(std::filesystem::exists(service.data_dir() / "knowledge" / pdf.body["document"]["id"].get<std::string>()));
}

TEST_F(KnowledgeTest, OnlyTheOwnerReachesADataset) {
    ASSERT_EQ(upload("mine.md", "secret plans").status, 200);
    TestUser other = sign_up(client, "Other");
    dataset_of(other);
    std::string id = knowledge({{"action", "listDocuments"}, {"datasetId", dataset}}).body["data"][0]["id"];
    // Every action answers the stranger with the same 404 and message, as if the dataset did not
    // exist, so the reply does not confirm that the id is real. The upload is otherwise valid:
    // "eA==" is Base64 for "x".
    for (const nlohmann::json& body : {nlohmann::json{{"action", "listDocuments"}, {"datasetId", dataset}},
                                       nlohmann::json{{"action", "deleteDocument"}, {"datasetId", dataset}, {"documentId", id}},
                                       nlohmann::json{{"action", "uploadDocument"}, {"datasetId", dataset}, {"fileName", "x.md"}, {"base64", "eA=="}}}) {
        Reply reply = knowledge(body, other);
        EXPECT_EQ(reply.status, 404) << body.dump();
        EXPECT_EQ(reply.body["error"], "Knowledge dataset not found.");
    }
    // Without a token the request stops at 401, before ownership comes into it.
    EXPECT_EQ(client.api("POST", "/agent/knowledge", "", nlohmann::json{{"action", "listDocuments"}, {"datasetId", dataset}}).status, 401);
    // The owner's list is unchanged, so the refused delete and upload had no effect either.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"mine.md"}));
}

TEST_F(KnowledgeTest, BadRequestsAndOversizedDocumentsAreRefused) {
    struct Case {
        std::string name;
        nlohmann::json body;
        int status;
    } cases[] = {
        {"unknown action", {{"action", "dropAll"}, {"datasetId", dataset}}, 400},
        {"no file name", {{"action", "uploadDocument"}, {"datasetId", dataset}, {"base64", "eA=="}}, 400},
        {"not Base64", {{"action", "uploadDocument"}, {"datasetId", dataset}, {"fileName", "a.md"}, {"base64", "***"}}, 400},
        {"file name not text", {{"action", "uploadDocument"}, {"datasetId", dataset}, {"fileName", 7}, {"base64", "eA=="}}, 400},
        {"list limit out of range", {{"action", "listDocuments"}, {"datasetId", dataset}, {"maxDocuments", 0}}, 400},
        {"over 10 MiB", {{"action", "uploadDocument"}, {"datasetId", dataset}, {"fileName", "big.txt"},
                         {"base64", base64_encode(std::string(10 * 1024 * 1024 + 1, 'a'))}}, 413},
    };
    // Malformed requests get 400, while the well-formed but oversized one gets 413, so a client
    // can tell the two apart.
    for (const Case& c : cases) {
        Reply reply = knowledge(c.body);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.text;
        EXPECT_TRUE(reply.body["error"].is_string()) << c.name;
    }
    // Checked before the valid upload below, to show that none of the refused requests left a
    // document behind.
    EXPECT_TRUE(listed_names().empty());
    // 10,485,760 bytes pass and one more is refused. Both become 13,981,016 characters of Base64,
    // so the limit has to be measured on the decoded content, not on the encoded text.
    EXPECT_EQ(upload("exactly.txt", std::string(10 * 1024 * 1024, 'a')).status, 200) << "the limit itself is allowed";
}

}  // namespace halvex::test
