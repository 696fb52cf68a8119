/*
 * Checks which audit actions a client may write and that each listed entry names its writer.
 * Actions posted by the client are accepted, refused as reserved (403) or refused as malformed
 * (400); a saved setting then adds the service's own entry to the same list.
 */
#include <map>

#include "support/service_test.h"

namespace halvex::test {

class AuditTest : public OrganisationTest {};

TEST_F(AuditTest, ClientsWriteOnlyTheirOwnActionsAndEveryEntrySaysWhoWroteIt) {
    // "reporting-summary.shared" is accepted although it starts with the letters of "report", so a
    // bare prefix match would refuse too much. Case and an underscore in place of the dot do not
    // get a reserved name through.
    struct Case {
        std::string action;
        int status;
    } cases[] = {
        {"integration.config_save", 201},
        {"file.import", 201},
        {"reporting-summary.shared", 201},
        {"report.delete", 403},
        {"Report.Delete", 403},
        {"reports_delete", 403},
        {"settings.update", 403},
        {"notification.digest_sent", 403},
        {"report delete", 400},
        {" report.delete", 400},
        {"r\xD0\xB5port.delete", 400},  // a Cyrillic "е" in place of the Latin one
        {"report.delete\n", 400},
        {std::string(101, 'a'), 400},
    };
    for (const Case& c : cases) {
        Reply reply = client.api("POST", "/agent/audit", user.jwt, nlohmann::json{{"action", c.action}, {"summary", "done"}, {"status", "completed"}});
        EXPECT_EQ(reply.status, c.status) << c.action << ": " << reply.text;
        if (c.status == 201) EXPECT_EQ(reply.body["data"]["writtenBy"], "client") << c.action;
    }

    // The service's own entry for a saved setting, beside the clients'.
    Reply saved = client.api("POST", "/settings", user.jwt,
                             nlohmann::json{{"userId", user.id}, {"settingKey", "agent_preferences"}, {"settingValue", {{"defaultMode", "chat"}}}});
    ASSERT_EQ(saved.status, 200) << saved.text;
    std::map<std::string, std::string> written_by;
    Reply listed = client.api("GET", "/agent/audit?limit=100", user.jwt);
    for (const auto& entry : listed.body["data"]) written_by[entry["action"]] = entry["writtenBy"];
    // Comparing the whole map also shows that none of the refused actions left an entry.
    EXPECT_EQ(written_by, (std::map<std::string, std::string>{{"integration.config_save", "client"},
                                                             {"file.import", "client"},
                                                             {"reporting-summary.shared", "client"},
                                                             {"settings.update", "service"}}));
}

}  // namespace halvex::test
