/*
 * Checks over HTTP that the collections' rules keep one user's documents from another. The fixture
 * signs up an owner and an intruder and stores the owner's records; the tests then list, read,
 * create and update as one of them or as a guest. Expected statuses follow the handlers' order:
 * unreadable documents give 404, refused writes 401.
 */
#include "support/service_test.h"

namespace halvex::test {

namespace {

std::string collection(const std::string& name) { return documents_path + name + "/documents"; }

// "unique()" makes the server choose the id, which is why create returns the "$id" of the reply.
nlohmann::json create_body(nlohmann::json data) { return {{"documentId", "unique()"}, {"data", std::move(data)}}; }

}  // namespace

// Two users, each with an organisation and a document in every collection.
class AccessRulesTest : public ServiceTest {
protected:
    // The order matters: the organisation must exist before the integration record that names it.
    // The intruder's own organisation gives the write tests a target the intruder does belong to.
    void SetUp() override {
        owner = sign_up(client, "Owner");
        intruder = sign_up(client, "Intruder");
        organisation = create_organisation(client, owner, "Owner Co");
        intruder_organisation = create_organisation(client, intruder, "Intruder Co");
        record = create("integration_data", owner, {{"organisation_id", organisation}, {"raw_data", "{}"}});
        knowledge = create("llm_user_settings", owner, {{"userId", owner.id}, {"datasetId", "ds-1"}});
    }

    std::string create(const std::string& name, const TestUser& user, const nlohmann::json& data) {
        Reply reply = client.v1("POST", collection(name), create_body(data), user.session());
        // EXPECT_EQ does not stop the test, so after a refused create the "$id" may be missing and
        // the id falls back to an empty string.
        EXPECT_EQ(reply.status, 201) << reply.text;
        return reply.body.value("$id", "");
    }

    // Sends one "equal" query, so the totals count the documents matching that value and leave out
    // others the user can read.
    Reply list_as(const TestUser& user, const std::string& name, const std::string& attribute, const std::string& value) {
        nlohmann::json query = {{"method", "equal"}, {"attribute", attribute}, {"values", {value}}};
        return client.v1("GET", collection(name) + queries({query}), std::nullopt, user.session());
    }

    TestUser owner, intruder;
    std::string organisation, intruder_organisation, record, knowledge;
};

TEST_F(AccessRulesTest, AnotherUsersDocumentsAreInvisible) {
    struct Case {
        std::string collection, attribute, value, id;
    } cases[] = {
        {"user_organisations", "user_id", owner.id, ""},
        {"organisations", "$id", organisation, organisation},
        {"integration_data", "organisation_id", organisation, record},
        {"llm_user_settings", "userId", owner.id, knowledge},
    };
    for (const Case& c : cases) {
        // The owner's count of 1 shows that the query does match, so the intruder's 0 below comes
        // from the rules and not from a wrong filter.
        EXPECT_EQ(list_as(owner, c.collection, c.attribute, c.value).body["total"], 1) << c.collection;
        Reply hidden = list_as(intruder, c.collection, c.attribute, c.value);
        EXPECT_EQ(hidden.status, 200) << c.collection;
        EXPECT_EQ(hidden.body["total"], 0) << c.collection;
        EXPECT_TRUE(hidden.body["documents"].empty()) << c.collection;
        // The fixture does not keep the id of the membership document, so that collection is
        // tested by listing alone.
        if (c.id.empty()) continue;
        EXPECT_EQ(client.v1("GET", collection(c.collection) + "/" + c.id, std::nullopt, intruder.session()).status, 404) << c.collection;
        // 404 and not 401, because update_document reads the document through the caller's filter
        // before it asks may_update.
        EXPECT_EQ(client.v1("PATCH", collection(c.collection) + "/" + c.id, nlohmann::json{{"data", {{"name", "taken"}}}}, intruder.session()).status, 404)
            << c.collection;
    }
}

// The two membership cases each have one foreign field: the owner's id with the intruder's
// organisation, then the reverse. A rule that looked at a single field would let one of them
// through.
TEST_F(AccessRulesTest, WritesForSomeoneElseAreRefused) {
    struct Case {
        std::string collection;
        nlohmann::json data;
    } cases[] = {
        {"user_organisations", {{"user_id", owner.id}, {"organisation_id", intruder_organisation}}},
        {"user_organisations", {{"user_id", intruder.id}, {"organisation_id", organisation}}},  // joining by id
        {"integration_data", {{"organisation_id", organisation}}},
        {"integration_data", nlohmann::json::object()},
        {"llm_user_settings", {{"userId", owner.id}}},
    };
    for (const Case& c : cases) {
        Reply reply = client.v1("POST", collection(c.collection), create_body(c.data), intruder.session());
        EXPECT_EQ(reply.status, 401) << c.collection << " " << c.data.dump();
        EXPECT_EQ(reply.body["type"], "user_unauthorized") << c.collection;
    }
}

TEST_F(AccessRulesTest, UpdatesCannotMoveADocumentOutOfReach) {
    Reply moved = client.v1("PATCH", collection("integration_data") + "/" + record,
                            nlohmann::json{{"data", {{"organisation_id", intruder_organisation}}}}, owner.session());
    // The owner can read the record, so the request gets past the 404 and is refused by
    // may_update, which sees the other organisation's id in the merged data.
    EXPECT_EQ(moved.status, 401);
    // The record is still found under its old organisation, so the refused update stored nothing.
    EXPECT_EQ(list_as(owner, "integration_data", "organisation_id", organisation).body["total"], 1);
}

TEST_F(AccessRulesTest, MembersShareTheirOrganisationsRecords) {
    EXPECT_EQ(list_as(owner, "organisations", "$id", organisation).body["documents"][0]["name"], "Owner Co");
    Reply renamed = client.v1("PATCH", collection("organisations") + "/" + organisation, nlohmann::json{{"data", {{"name", "Owner Ltd"}}}}, owner.session());
    EXPECT_EQ(renamed.status, 200);
    // The name is at the top level of the reply, since document_json places attributes beside the
    // system members.
    EXPECT_EQ(renamed.body["name"], "Owner Ltd");
}

TEST_F(AccessRulesTest, GuestsSeeNothing) {
    Reply reply = client.v1("GET", collection("organisations"));
    EXPECT_EQ(reply.status, 401);
    // This type comes from resolve_target, which replaces the error that resolve_v1_caller gives a
    // guest.
    EXPECT_EQ(reply.body["type"], "user_unauthorized");
}

}  // namespace halvex::test
