/*
 * Exercises the decision step before a user's message is executed: the service either replies with
 * an execution_request or first asks a question with options. The tests post to
 * /conversation/evaluate, then send the returned state back with an option or a message as the
 * answer. That state carries the open question, the approval and a state_id, so the second call
 * depends on the first. With a conversationId the state is also stored on the server, where it is
 * read and updated through /conversation/state.
 */
#include "support/service_test.h"

namespace halvex::test {

namespace {

const nlohmann::json sales_csv = {{"name", "sales.csv"}, {"kind", "spreadsheet"}, {"mimeType", "text/csv"}, {"size", 120},
                                  {"contexts", nlohmann::json::array()}, {"rowCount", 3}, {"sheetCount", 1},
                                  {"headers", {"Order ID", "Amount"}}, {"domain", "sales transactions"}};

std::vector<std::string> option_ids(const nlohmann::json& decision) {
    std::vector<std::string> ids;
    for (const auto& option : decision["options"]) ids.push_back(option["id"]);
    return ids;
}

}  // namespace

// Signs up a fresh user for each test. evaluate returns the raw reply, for refusals and for
// requests by somebody else, while evaluated is for calls by user that must succeed.
class DecisionTest : public ServiceTest {
protected:
    void SetUp() override { user = sign_up(client); }

    Reply evaluate(const nlohmann::json& fields, const TestUser& asker) {
        nlohmann::json body = {{"message", ""}, {"workspaceId", "all"}, {"mode", "agent"}, {"attachments", nlohmann::json::array()},
                               {"sources", nlohmann::json::array()}, {"history", nlohmann::json::array()}};
        // update replaces top-level keys, so a test names only the fields it cares about. A field
        // left out keeps its default: an answer without a message is sent with an empty one.
        body.update(fields);
        return client.api("POST", "/conversation/evaluate", asker.jwt, body);
    }
    nlohmann::json evaluated(const nlohmann::json& fields) {
        Reply reply = evaluate(fields, user);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.body;
    }

    // A conversation of `owner`, started through the chat endpoint.
    std::string conversation_of(const TestUser& owner) {
        Reply reply = client.api("POST", "/ai/chat", owner.jwt, nlohmann::json{{"message", "Hello"}, {"mode", "chat"}});
        std::size_t at = reply.text.find("\"conversationId\":\"");
        EXPECT_NE(at, std::string::npos) << reply.text;
        // 18 is the length of the searched text: 14 letters, three quotes and a colon. What
        // follows, up to the next quote, is the id.
        at += 18;
        return reply.text.substr(at, reply.text.find('"', at) - at);
    }

    TestUser user;
};

TEST_F(DecisionTest, AttachedFileAsksHowToUseItAndTheAnswerBecomesAnExecutionRequest) {
    nlohmann::json asked = evaluated({{"message", "What is in this?"}, {"attachments", {sales_csv}}});
    ASSERT_TRUE(asked.contains("decision")) << asked;
    EXPECT_FALSE(asked.contains("execution_request"));
    EXPECT_EQ(asked["decision"]["question"], "How should I use this file?");
    EXPECT_EQ(option_ids(asked["decision"]), (std::vector<std::string>{"usage:conversation", "usage:organisational", "usage:knowledge"}));
    EXPECT_EQ(asked["decision"]["options"][1]["label"], "Analytics");
    EXPECT_EQ(asked["state"]["unresolved_questions"].size(), 1u);

    // No message is given here, so the default empty one goes out. The original question has to
    // come back from the state for the execution_request to hold it.
    nlohmann::json answered = evaluated({{"option", "usage:organisational"}, {"state", asked["state"]}, {"attachments", {sales_csv}}});
    EXPECT_FALSE(answered.contains("decision")) << answered;
    // Compares the whole object, so an extra member fails as well. The chosen usage:organisational
    // turns into contexts with the one entry organisational, and the attachment into its name.
    EXPECT_EQ(answered["execution_request"],
              (nlohmann::json{{"message", "What is in this?"}, {"files_required", {"sales.csv"}}, {"contexts", {"organisational"}}}));
    EXPECT_TRUE(answered["state"]["unresolved_questions"].empty());
    EXPECT_EQ(answered["state"]["selected_options"]["usage"], "organisational");
    EXPECT_EQ(answered["state"]["state_id"], asked["state"]["state_id"]);
}

TEST_F(DecisionTest, NewRequestsAreGatedByFilesStatedUseAndDataChangingVerbs) {
    const nlohmann::json pdf = {{"name", "Terms.PDF"}, {"kind", "document"}};
    struct Case {
        std::string message;
        std::string mode;
        nlohmann::json attachments;
        std::vector<std::string> options;  // empty: runs at once
        // Compared only in rows that run at once; nullptr fills the rows that ask. An empty array
        // expects no context at all.
        nlohmann::json contexts;
    };
    // The rows work as contrasts. Deleting needs a confirmation in agent mode but not in chat
    // mode; a message that says where the file goes skips the usage question, while the negated
    // "don't save" does not. An empty message is accepted when a file is attached, and the PDF is
    // not offered the organisational use.
    const std::vector<Case> cases = {
        {"delete my sales data", "agent", nlohmann::json::array(), {"confirm:proceed", "confirm:cancel"}, nullptr},
        {"Rename the orders table", "agent", nlohmann::json::array(), {"confirm:proceed", "confirm:cancel"}, nullptr},
        {"delete my sales data", "chat", nlohmann::json::array(), {}, nlohmann::json::array()},
        {"Create a report from my latest sales data", "agent", nlohmann::json::array(), {}, nlohmann::json::array()},
        {"Save this to my workspace", "agent", {sales_csv}, {}, {"organisational"}},
        {"add it to the knowledge base", "chat", {pdf}, {}, {"knowledge"}},
        {"please don't save this file", "agent", {sales_csv}, {"usage:conversation", "usage:organisational", "usage:knowledge"}, nullptr},
        {"", "agent", {pdf}, {"usage:conversation", "usage:knowledge"}, nullptr},
    };
    for (const Case& test : cases) {
        nlohmann::json reply = evaluated({{"message", test.message}, {"mode", test.mode}, {"attachments", test.attachments}});
        if (test.options.empty()) {
            EXPECT_FALSE(reply.contains("decision")) << test.message << reply;
            EXPECT_EQ(reply["execution_request"]["message"], test.message);
            EXPECT_EQ(reply["execution_request"]["contexts"], test.contexts) << test.message;
        } else {
            ASSERT_TRUE(reply.contains("decision")) << test.message << reply;
            EXPECT_EQ(option_ids(reply["decision"]), test.options) << test.message;
            EXPECT_EQ(reply["state"]["approval_state"], "pending");
        }
    }
}

TEST_F(DecisionTest, AnswersToAConfirmation) {
    struct Case {
        std::string option;
        std::string message;
        std::string approval;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"confirm:cancel", "", "denied", false},
        {"no, leave it", "", "denied", false},
        {"confirm:proceed", "", "approved", true},
        {"Yes please", "", "approved", true},
        {"", "How many orders did we have?", "none", true},  // a new question replaces the open one
    };
    for (const Case& test : cases) {
        // Each row needs its own open decision, because an answer closes the one it is given to.
        nlohmann::json asked = evaluated({{"message", "delete my sales data"}});
        nlohmann::json body = {{"message", test.message}, {"state", asked["state"]}};
        // The option is left out rather than sent empty, so "no, leave it" and "Yes please" have
        // to be understood from the message alone.
        if (!test.option.empty()) body["option"] = test.option;
        nlohmann::json reply = evaluated(body);
        EXPECT_EQ(reply["state"]["approval_state"], test.approval) << test.option << reply;
        EXPECT_TRUE(reply["state"]["unresolved_questions"].empty());
        EXPECT_FALSE(reply.contains("decision"));
        EXPECT_EQ(reply.contains("execution_request"), test.runs) << test.option;
    }
    nlohmann::json asked = evaluated({{"message", "delete my sales data"}});
    // An option that was not offered decides nothing: the same question comes back and stays the
    // single open one.
    nlohmann::json unclear = evaluated({{"option", "purple"}, {"state", asked["state"]}});
    EXPECT_EQ(unclear["decision"]["question"], asked["decision"]["question"]);
    EXPECT_EQ(unclear["state"]["unresolved_questions"].size(), 1u);
}

TEST_F(DecisionTest, StateIsKeptPerConversationAndOnlyForItsOwner) {
    std::string conversation = conversation_of(user);
    TestUser stranger = sign_up(client, "Stranger");
    EXPECT_EQ(client.api("GET", "/conversation/state/" + conversation, user.jwt).body["state"], nullptr);

    nlohmann::json asked = evaluated({{"message", "delete my sales data"}, {"conversationId", conversation}});
    nlohmann::json stored = client.api("GET", "/conversation/state/" + conversation, user.jwt).body["state"];
    EXPECT_EQ(stored["unresolved_questions"].size(), 1u);
    EXPECT_EQ(stored["state_id"], asked["state"]["state_id"]);

    // The stored state wins over what a client sends back.
    nlohmann::json forged = asked["state"];
    // With the question removed, this copy has nothing left to cancel. A denied result therefore
    // shows that the service answered from its stored state.
    forged["unresolved_questions"] = nlohmann::json::array();
    nlohmann::json cancelled = evaluated({{"option", "confirm:cancel"}, {"conversationId", conversation}, {"state", forged}});
    EXPECT_EQ(cancelled["state"]["approval_state"], "denied");

    // The execution status is recorded beside the state: the read below finds both the new status
    // and the earlier denial.
    Reply recorded = client.api("PUT", "/conversation/state/" + conversation, user.jwt, nlohmann::json{{"execution_status", "failed"}});
    EXPECT_EQ(recorded.status, 200) << recorded.text;
    Reply read = client.api("GET", "/conversation/state/" + conversation, user.jwt);
    EXPECT_EQ(read.body["execution_status"], "failed");
    EXPECT_EQ(read.body["state"]["approval_state"], "denied");
    EXPECT_EQ(client.api("PUT", "/conversation/state/" + conversation, user.jwt, nlohmann::json{{"execution_status", "done"}}).status, 400);

    EXPECT_EQ(client.api("GET", "/conversation/state/" + conversation, stranger.jwt).status, 404);
    EXPECT_EQ(client.api("PUT", "/conversation/state/" + conversation, stranger.jwt, nlohmann::json{{"execution_status", "completed"}}).status, 404);
    EXPECT_EQ(evaluate({{"message", "hi"}, {"conversationId", conversation}}, stranger).status, 404);
    EXPECT_EQ(client.api("GET", "/conversation/state/" + conversation, "").status, 401);

    // A new chat's state is found again by its id, by its owner only.
    nlohmann::json open = evaluated({{"message", "delete my sales data"}});
    // No conversationId is sent, so the state's own id must lead to its owner. The refusal leaves
    // the decision open, which the owner's answer next relies on.
    Reply taken = evaluate({{"option", "confirm:proceed"}, {"state", open["state"]}}, stranger);
    EXPECT_EQ(taken.status, 409) << taken.text;
    EXPECT_EQ(taken.body["error"], "There is no open decision to answer.");
    nlohmann::json mine = evaluated({{"option", "confirm:proceed"}, {"state", open["state"]}});
    // An approved action runs with its original message behind the prefix "Approve: ", unlike a
    // usage answer, which passes the message on unchanged.
    EXPECT_EQ(mine["execution_request"]["message"], "Approve: delete my sales data");
}

TEST_F(DecisionTest, MalformedEvaluationsAreRefused) {
    // evaluate fills in the remaining fields, so each body is wrong in one respect only. The first
    // is an empty message with nothing attached and no option to stand in for it. An attachment
    // needs a name, and 20,001 characters are too many.
    const std::vector<nlohmann::json> bodies = {
        {{"message", ""}},
        {{"message", 42}},
        {{"message", std::string(20'001, 'a')}},
        {{"message", "hi"}, {"attachments", "sales.csv"}},
        {{"message", "hi"}, {"attachments", {{{"kind", "spreadsheet"}}}}},
        {{"message", "hi"}, {"attachments", nlohmann::json::array({1})}},
        {{"message", "hi"}, {"mode", "robot"}},
    };
    for (const auto& body : bodies) {
        Reply reply = evaluate(body, user);
        EXPECT_EQ(reply.status, 400) << body.dump().substr(0, 200);
        EXPECT_TRUE(reply.body["error"].is_string());
    }
}

}  // namespace halvex::test
