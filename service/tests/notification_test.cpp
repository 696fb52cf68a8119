/*
 * Covers the notification calls of a service that has neither an SMTP server nor a bot token, and
 * the two text functions behind the Telegram channel. The fixture signs up a user with an
 * organisation, and its tests check that calls require a sign-in, that preferences come back as
 * saved and that each failure names the channel that is not set up. The last two tests call the
 * functions directly with tables of input and expected output, without a running service.
 */
#include "notifications/telegram_bot.h"
#include "support/service_test.h"

namespace halvex::test {

class NotificationTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    // Saves the preferences for this user in this organisation through the general settings call,
    // the same way for the status test and the digest test.
    void store_preferences(const nlohmann::json& preferences) {
        Reply stored = client.api("POST", "/settings", user.jwt,
                                  nlohmann::json{{"userId", user.id}, {"organisationId", organisation},
                                                 {"settingKey", "notification_preferences"}, {"settingValue", preferences}});
        ASSERT_EQ(stored.status, 200) << stored.text;
    }

    TestUser user;
    std::string organisation;
};

const std::string smtp_missing = "E-mail delivery is not configured on this service: no SMTP server is set up.";
const std::string bot_missing = "Telegram delivery is not configured on this service: no bot token is set up.";

TEST_F(NotificationTest, EveryChannelCallNeedsASignedInUser) {
    const std::pair<std::string, std::string> calls[] = {{"GET", "/notifications"}, {"POST", "/notifications/test"},
                                                         {"GET", "/notifications/telegram/chats"},
                                                         {"POST", "/notifications/telegram/relink"}, {"POST", "/notifications/digest"}};
    // An empty token means nobody is signed in. The request must be turned away with 401 although
    // no channel is set up, so the sign-in check comes before the one for configuration.
    for (const auto& [method, path] : calls) EXPECT_EQ(client.api(method, path, "", nlohmann::json::object()).status, 401) << path;
}

TEST_F(NotificationTest, StatusReportsUnconfiguredChannelsAndTheStoredPreferences) {
    Reply before = client.api("GET", "/notifications", user.jwt);
    ASSERT_EQ(before.status, 200) << before.text;
    // The exact comparison also shows that no start link code is given out while there is no bot.
    // Preferences are null, not an empty object, until some are saved.
    EXPECT_EQ(before.body["channels"], (nlohmann::json{{"email", false}, {"telegram", false}, {"telegramBot", ""}}));
    EXPECT_TRUE(before.body["preferences"].is_null());

    nlohmann::json preferences = {{"proactive", true}, {"minSeverity", "high"}, {"email", {{"enabled", true}, {"address", "me@example.test"}}}};
    store_preferences(preferences);
    EXPECT_EQ(client.api("GET", "/notifications", user.jwt).body["preferences"], preferences);
}

TEST_F(NotificationTest, TestsAndTelegramCallsSayWhichChannelIsNotConfigured) {
    // A null body marks a call that is sent without one. A channel that is not set up is reported
    // with status 200 and ok set to false, whereas a channel name the service does not know is a
    // bad request with status 400.
    struct Case {
        std::string method, path;
        nlohmann::json body;
        std::string error;
    } cases[] = {
        {"POST", "/notifications/test", {{"channel", "email"}, {"overrides", nlohmann::json::object()}}, smtp_missing},
        {"POST", "/notifications/test", {{"channel", "telegram"}, {"overrides", nlohmann::json::object()}}, bot_missing},
        {"GET", "/notifications/telegram/chats", nullptr, bot_missing},
        {"POST", "/notifications/telegram/relink", nlohmann::json::object(), bot_missing},
    };
    for (const Case& c : cases) {
        Reply reply = c.body.is_null() ? client.api(c.method, c.path, user.jwt) : client.api(c.method, c.path, user.jwt, c.body);
        ASSERT_EQ(reply.status, 200) << c.path << ": " << reply.text;
        EXPECT_EQ(reply.body["ok"], false) << c.path;
        EXPECT_EQ(reply.body["error"], c.error) << c.path;
    }
    Reply unknown = client.api("POST", "/notifications/test", user.jwt, nlohmann::json{{"channel", "pigeon"}});
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.body["error"], "channel must be \"email\" or \"telegram\".");
}

TEST_F(NotificationTest, DigestReportsWhyEachEnabledChannelCouldNotDeliver) {
    // The errors hold one entry for each enabled channel, e-mail before Telegram. With nothing
    // enabled there is one entry saying so. The older emailDigest flag counts as enabled e-mail,
    // so it leads to the SMTP message.
    struct Case {
        std::string name;
        nlohmann::json preferences;
        nlohmann::json errors;
    } cases[] = {
        {"nothing enabled", {{"email", {{"enabled", false}}}},
         {"No delivery channel is enabled. Turn on Email or Telegram and save your notification settings."}},
        {"older digest flag", {{"emailDigest", true}}, {smtp_missing}},
        {"both channels", {{"email", {{"enabled", true}}}, {"telegram", {{"enabled", true}, {"chatId", "42"}}}}, {smtp_missing, bot_missing}},
    };
    for (const Case& c : cases) {
        store_preferences(c.preferences);
        Reply digest = client.api("POST", "/notifications/digest", user.jwt, nlohmann::json::object());
        ASSERT_EQ(digest.status, 200) << c.name << ": " << digest.text;
        EXPECT_EQ(digest.body["sent"], 0) << c.name;
        EXPECT_EQ(digest.body["errors"], c.errors) << c.name;
    }
}

// An empty result means the text carries no code. The command must stand at the very start and may
// name the bot after an @; white space after the code is ignored, but a second word or a character
// outside the code's alphabet rejects the whole text. The longest code accepted has 64 characters:
// 64 times "a" comes back unchanged and 65 times gives nothing.
TEST(TelegramStartCodeTest, OnlyAStartCommandWithOneWellFormedCodeCarriesIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"/start Ab3_-x", "Ab3_-x"},
        {"/start@HalvexBot Ab3", "Ab3"},
        {"/start Ab3 \n", "Ab3"},
        {"/start", ""},
        {"/start ", ""},
        {"/startAb3", ""},
        {"/start Ab3 Cd4", ""},
        {"/start Ab3;DROP", ""},
        {"/start " + std::string(64, 'a'), std::string(64, 'a')},
        {"/start " + std::string(65, 'a'), ""},
        {" /start Ab3", ""},
        {"hello /start Ab3", ""},
        {"/stop Ab3", ""},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(start_code_of(text), code) << text;
}

// The whole token is replaced with a plain colon as well as with %3A or %3a, and so is the secret
// part on its own, each time it occurs. The number before the colon is left alone when it stands
// by itself.
TEST(TelegramTokenTest, EverySpellingOfTheTokenIsRemovedFromATextAndTheRestStays) {
    const std::string token = "123456:AAH-secret_part";
    const std::pair<std::string, std::string> cases[] = {
        {"Not Found: /bot123456:AAH-secret_part/getMe", "Not Found: /bot[bot token]/getMe"},
        {"bad URL https://x/bot123456%3AAAH-secret_part/", "bad URL https://x/bot[bot token]/"},
        {"bad URL https://x/bot123456%3aAAH-secret_part/", "bad URL https://x/bot[bot token]/"},
        {"secret AAH-secret_part twice AAH-secret_part", "secret [bot token] twice [bot token]"},
        {"bot 123456 is fine", "bot 123456 is fine"},
        {"", ""},
    };
    for (const auto& [text, scrubbed] : cases) EXPECT_EQ(without_bot_token(text, token), scrubbed) << text;
    // With no token set there is nothing to look for, so the text must come back unchanged.
    EXPECT_EQ(without_bot_token("no token set", ""), "no token set");
}

}  // namespace halvex::test
