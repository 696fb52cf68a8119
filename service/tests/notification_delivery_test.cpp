/*
 * Runs the service with its e-mail and Telegram channels pointed at a local SMTP sink and a bot
 * API double, and checks what reaches them. The fixture brings both doubles up first, writes their
 * addresses into a temporary profile and starts the service from it. A Telegram chat belongs to a
 * user once it has sent that user's start code to the bot and the service has fetched the chats,
 * so the tests add an update, ask for the chats and only then expect a message to go out. Other
 * tests cover refused chats, the webhook, token leaks, a slow bot and the daily digest.
 */
#include <filesystem>
#include <fstream>
#include <future>

#include "support/bot_api_double.h"
#include "support/demo_sign_in.h"
#include "support/service_test.h"
#include "support/smtp_sink.h"

namespace halvex::test {

namespace {

// The secret is the part after the colon. The leak test below cuts the token there to search for
// that part alone.
const std::string bot_token = "123456:test-token";
const std::string not_linked =
    "This Telegram chat is not linked to your account. Open the bot with the link in your notification settings, press Start, then use Find my chat.";

// Private chats and a group that wrote to the bot without a start code; the group appears twice.
nlohmann::json bot_updates() {
    return nlohmann::json::parse(R"([
        {"update_id": 1, "message": {"chat": {"id": 1001, "type": "private", "first_name": "Ada", "username": "ada"}}},
        {"update_id": 2, "message": {"chat": {"id": -2002, "type": "group", "title": "Ops room"}}},
        {"update_id": 3, "edited_message": {"chat": {"id": -2002, "type": "group", "title": "Ops room"}}}
    ])");
}

// The default deployment profile with the loopback SMTP server and bot API added.
std::filesystem::path profile_with_channels(int smtp_port, const std::string& bot_url) {
    // The process id and the SMTP port in the name keep test processes running at the same time
    // from writing to each other's profile.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("halvex-channels-" + std::to_string(::getpid()) + "-" +
                                                                          std::to_string(smtp_port) + ".env");
    std::ifstream base(HALVEX_DEPLOY_FILE);
    std::ofstream profile(file);
    // The added settings begin with a line break, so they start on a line of their own even if the
    // base profile does not end with one. The stream is closed when the function returns, so the
    // file is complete before the service is started with it.
    profile << base.rdbuf() << "\nSMTP_URL=smtp://127.0.0.1:" << smtp_port << "\nSMTP_FROM=alerts@halvex.test\n"
            << "TELEGRAM_API_URL=" << bot_url << "\nTELEGRAM_BOT_TOKEN=" << bot_token << "\n";
    return file;
}

}  // namespace

class NotificationDeliveryTest : public ::testing::Test {
protected:
    // This user creates an organisation and so counts as an owner, which the relink call requires.
    // Tests that need someone without that right sign up a second user and create nothing for
    // them.
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }
    void TearDown() override { std::filesystem::remove(profile); }

    // Takes the owner and organisation as arguments because the digest test saves preferences for
    // the demo user instead of the fixture's. A failed ASSERT ends this helper, not the test that
    // called it.
    void store_preferences(const nlohmann::json& preferences, const TestUser& owner, const std::string& owner_organisation) {
        Reply stored = client.api("POST", "/settings", owner.jwt,
                                  nlohmann::json{{"userId", owner.id}, {"organisationId", owner_organisation},
                                                 {"settingKey", "notification_preferences"}, {"settingValue", preferences}});
        ASSERT_EQ(stored.status, 200) << stored.text;
    }

    // The code of the user's start link, as the notification settings receive it.
    std::string link_code(const TestUser& owner) {
        Reply status = client.api("GET", "/notifications", owner.jwt);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. If the
        // field is absent the result is an empty string.
        EXPECT_EQ(status.status, 200) << status.text;
        return status.body["channels"].value("telegramLinkCode", "");
    }

    // The chat id travels in the request's overrides, so no preferences need to be saved first. It
    // is taken as JSON so that tests can pass both "-2002" and -2002.
    Reply test_message(const TestUser& sender, const nlohmann::json& chat_id) {
        return client.api("POST", "/notifications/test", sender.jwt,
                          nlohmann::json{{"channel", "telegram"}, {"overrides", {{"telegram", {{"enabled", true}, {"chatId", chat_id}}}}}});
    }

    // The order of these members matters, since they are initialised from top to bottom: the
    // profile needs the port and URL of the two doubles, the service needs the profile, and the
    // client needs the service's port. Moving one above what it uses would read an object that is
    // not yet constructed.
    SmtpSink smtp;
    BotApiDouble bot{bot_token, bot_updates()};
    std::filesystem::path profile = profile_with_channels(smtp.port(), bot.url());
    ServiceProcess service{{"--deploy", profile.string()}};
    ServiceClient client{service.port()};
    TestUser user;
    std::string organisation;
};

TEST_F(NotificationDeliveryTest, StatusNamesTheConfiguredChannelsAndTheBot) {
    Reply status = client.api("GET", "/notifications", user.jwt);
    ASSERT_EQ(status.status, 200) << status.text;
    nlohmann::json channels = status.body["channels"];
    std::string code = channels["telegramLinkCode"];
    // The code differs from user to user, so it is taken out and checked by its form, while the
    // remaining fields are compared exactly.
    channels.erase("telegramLinkCode");
    EXPECT_EQ(channels, (nlohmann::json{{"email", true}, {"telegram", true}, {"telegramBot", "@HalvexTestBot"}}));
    // Telegram accepts start parameters of up to 64 letters, digits, underscores and hyphens, so a
    // code of 32 such characters fits into a bot link unescaped.
    EXPECT_EQ(code.size(), 32u);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"), std::string::npos) << code;
    EXPECT_EQ(link_code(user), code) << "the same link every time";
}

TEST_F(NotificationDeliveryTest, TestEmailArrivesAtTheFormsAddressOrTheAccountEmail) {
    // The first address has spaces around it and must arrive trimmed. The second is empty, so the
    // mail goes to the address the user signed up with.
    struct Case {
        nlohmann::json overrides;
        std::string recipient;
    } cases[] = {
        {{{"email", {{"enabled", true}, {"address", "  ops@example.test "}}}}, "ops@example.test"},
        {{{"email", {{"enabled", true}, {"address", ""}}}}, user.email},
    };
    for (const Case& c : cases) {
        Reply sent = client.api("POST", "/notifications/test", user.jwt, nlohmann::json{{"channel", "email"}, {"overrides", c.overrides}});
        ASSERT_EQ(sent.status, 200) << sent.text;
        EXPECT_EQ(sent.body, (nlohmann::json{{"ok", true}})) << c.recipient;
        // The newest message belongs to this case. The count of two after the loop confirms that
        // each case sent exactly one.
        ReceivedMail mail = smtp.messages().back();
        EXPECT_EQ(mail.from, "alerts@halvex.test");
        EXPECT_EQ(mail.recipients, std::vector<std::string>{c.recipient});
        // The line breaks on both sides show that the subject is a complete header line, not text
        // found somewhere in the body.
        EXPECT_NE(mail.data.find("\r\nSubject: Halvex test notification\r\n"), std::string::npos) << mail.data;
        EXPECT_NE(mail.data.find("To: <" + c.recipient + ">"), std::string::npos) << mail.data;
    }
    EXPECT_EQ(smtp.messages().size(), 2u);

    // In a mail header a line break ends the field, so this address would add a Bcc line of its
    // own. The answer must be a failure and the sink's count must stay at two.
    Reply injected = client.api("POST", "/notifications/test", user.jwt,
                                nlohmann::json{{"channel", "email"}, {"overrides", {{"email", {{"address", "a@b.test\r\nBcc: x@y.test"}}}}}});
    EXPECT_EQ(injected.body["ok"], false);
    EXPECT_EQ(smtp.messages().size(), 2u) << "an address with a line break is refused, not sent";
}

TEST_F(NotificationDeliveryTest, TelegramChatsTestMessageAndWebhookTakeover) {
    Reply none = client.api("GET", "/notifications/telegram/chats", user.jwt);
    ASSERT_EQ(none.status, 200) << none.text;
    EXPECT_EQ(none.body, (nlohmann::json{{"ok", true}, {"chats", nlohmann::json::array()}})) << "chats without the user's code are not theirs";

    // The private chat from the initial updates writes again, this time with the user's start
    // code. That alone makes it appear in the user's list.
    bot.add_update({{"message", {{"chat", {{"id", 1001}, {"type", "private"}, {"first_name", "Ada"}, {"username", "ada"}}}, {"text", "/start " + link_code(user)}}}});
    Reply chats = client.api("GET", "/notifications/telegram/chats", user.jwt);
    EXPECT_EQ(chats.body, (nlohmann::json{{"ok", true}, {"chats", {{{"id", "1001"}, {"title", "Ada"}, {"username", "ada"}}}}})) << chats.text;

    // With an empty chat id there is nowhere to send to, so the call fails before the bot gets a
    // message.
    Reply without_chat = test_message(user, "");
    EXPECT_EQ(without_chat.body["ok"], false);
    EXPECT_TRUE(bot.sent_messages().empty());
    // The id is given as a number here but reaches the bot as the string "1001", the same form the
    // chat list uses.
    Reply sent = test_message(user, 1001);
    EXPECT_EQ(sent.body, (nlohmann::json{{"ok", true}})) << sent.text;
    ASSERT_EQ(bot.sent_messages().size(), 1u);
    EXPECT_EQ(bot.sent_messages()[0]["chat_id"], "1001");
    EXPECT_NE(bot.sent_messages()[0]["text"].get<std::string>().find("Halvex test notification"), std::string::npos);

    // Telegram does not hand out updates by polling while a webhook is set. The service has to
    // report that as an error with an empty list, and relinking has to make the chats available
    // again.
    bot.set_webhook();
    Reply conflict = client.api("GET", "/notifications/telegram/chats", user.jwt);
    EXPECT_EQ(conflict.body["ok"], false);
    EXPECT_NE(conflict.body["error"].get<std::string>().find("webhook"), std::string::npos) << conflict.text;
    EXPECT_EQ(conflict.body["chats"], nlohmann::json::array());
    Reply relinked = client.api("POST", "/notifications/telegram/relink", user.jwt, nlohmann::json::object());
    EXPECT_EQ(relinked.body["ok"], true) << relinked.text;
    EXPECT_EQ(relinked.body["chats"].size(), 1u) << "the link outlives the updates Telegram already handed over";
    EXPECT_EQ(service.log().find(bot_token), std::string::npos) << "the bot token never reaches the log";
}

TEST_F(NotificationDeliveryTest, TelegramChatsAndMessagesStayWithTheUserWhoLinkedThem) {
    TestUser other = sign_up(client, "Other");  // a member of no organisation it created
    std::string code = link_code(user), other_code = link_code(other);
    ASSERT_NE(code, other_code);
    std::string forged = code;
    // Changes only the last character: a code ending in A gets B, and one with another ending gets
    // A. The result always differs from the real code but keeps its length and alphabet, so only a
    // comparison with the issued codes can reject it.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    bot.add_start_message(1001, "Ada", "/start " + code);
    bot.add_update({{"message", {{"chat", {{"id", -2002}, {"type", "group"}, {"title", "Other's team"}}}, {"text", "/start@HalvexTestBot " + other_code}}}});
    bot.add_start_message(3003, "Mallory", "/start " + forged);
    // Both codes in this message are genuine, yet it must link the chat to neither user, because a
    // start command may carry just one code.
    bot.add_start_message(3004, "Eve", "/start " + code + " " + other_code);

    // Whoever looks first links every chat to its own user; each sees only their own.
    Reply others = client.api("GET", "/notifications/telegram/chats", other.jwt);
    EXPECT_EQ(others.body["chats"], (nlohmann::json::array({{{"id", "-2002"}, {"title", "Other's team"}}}))) << others.text;
    Reply mine = client.api("GET", "/notifications/telegram/chats", user.jwt);
    EXPECT_EQ(mine.body["chats"], (nlohmann::json::array({{{"id", "1001"}, {"title", "Ada"}}}))) << mine.text;

    // The same foreign chat is tried as a string and as a number, so the ownership check cannot
    // depend on the JSON type. An unknown chat gets the same refusal as one that belongs to
    // somebody else.
    struct Case {
        std::string name;
        const TestUser* sender;
        nlohmann::json chat_id;
    } cases[] = {
        {"another user's chat", &user, "-2002"},
        {"another user's chat as a number", &user, -2002},
        {"a chat that sent a forged code", &user, 3003},
        {"a chat that sent two codes at once", &user, 3004},
        {"the other user to the first user's chat", &other, 1001},
        {"a chat never seen", &other, 99},
    };
    for (const Case& c : cases) {
        Reply refused = test_message(*c.sender, c.chat_id);
        EXPECT_EQ(refused.status, 403) << c.name << ": " << refused.text;
        EXPECT_EQ(refused.body["error"], not_linked) << c.name;
    }
    EXPECT_TRUE(bot.sent_messages().empty()) << "nothing reaches a chat its sender did not link";
    // The group that was refused to the first user is accepted for the one who linked it, so the
    // refusals above depend on the sender and not on the chat.
    EXPECT_EQ(test_message(other, "-2002").body["ok"], true);
    ASSERT_EQ(bot.sent_messages().size(), 1u);
    EXPECT_EQ(bot.sent_messages()[0]["chat_id"], "-2002");

    bot.set_webhook();
    // The second user has created no organisation and is refused. The chat list failing right
    // after shows that the refused call left the webhook alone; the owner's call then succeeds.
    Reply not_owner = client.api("POST", "/notifications/telegram/relink", other.jwt, nlohmann::json::object());
    EXPECT_EQ(not_owner.status, 403) << not_owner.text;
    EXPECT_EQ(not_owner.body["error"], "Only an organisation owner can switch the Telegram bot to Halvex.");
    EXPECT_EQ(client.api("GET", "/notifications/telegram/chats", user.jwt).body["ok"], false) << "the webhook is still in place";
    EXPECT_EQ(client.api("POST", "/notifications/telegram/relink", user.jwt, nlohmann::json::object()).body["ok"], true);
}

TEST_F(NotificationDeliveryTest, TheBotTokenNeverReachesAnAnswerOrTheLog) {
    // The chat is linked and saved while the bot still answers normally. Without the link, the
    // test message further down would be refused for its chat and never reach the bot's error
    // text.
    bot.add_start_message(1001, "Ada", "/start " + link_code(user));
    ASSERT_EQ(client.api("GET", "/notifications/telegram/chats", user.jwt).body["chats"].size(), 1u);
    store_preferences({{"telegram", {{"enabled", true}, {"chatId", "1001"}}}}, user, organisation);
    bot.echo_token_in_errors();

    std::string secret = bot_token.substr(bot_token.find(':') + 1);
    // The requests run in the order written, and the checks after the loop rely on it: index 1 is
    // the chat list and index 3 the test message.
    Reply answers[] = {
        client.api("GET", "/notifications", user.jwt),
        client.api("GET", "/notifications/telegram/chats", user.jwt),
        client.api("POST", "/notifications/telegram/relink", user.jwt, nlohmann::json::object()),
        test_message(user, "1001"),
    };
    for (const Reply& reply : answers) {
        EXPECT_EQ(reply.text.find(secret), std::string::npos) << reply.text;
        // The start of the token followed by a percent-encoded colon, which is written %3A or %3a,
        // must not appear either.
        EXPECT_EQ(reply.text.find("123456%3"), std::string::npos) << reply.text;
    }
    EXPECT_EQ(answers[1].body["ok"], false);
    EXPECT_EQ(answers[1].body["error"], "Unauthorized: no bot at /bot[bot token]/getUpdates (token [bot token])") << "the rest of Telegram's text stays";
    EXPECT_EQ(answers[3].body["ok"], false);
    EXPECT_EQ(service.log().find(secret), std::string::npos);
}

TEST_F(NotificationDeliveryTest, ASlowBotHoldsUpOnlyTheRequestThatAsksIt) {
    TestUser other = sign_up(client, "Other");
    // The bot's getMe answer is held back, so the first status request stays open. Waiting for
    // that call to arrive guarantees that the second user's request comes while the lookup is
    // under way.
    bot.hold_get_me();
    auto first = std::async(std::launch::async, [&] { return client.api("GET", "/notifications", user.jwt); });
    ASSERT_TRUE(bot.wait_for_get_me_calls(1));

    // The second request must return without the bot's name instead of waiting, and must not start
    // a lookup of its own, so the call count stays at one.
    Reply meanwhile = client.api("GET", "/notifications", other.jwt);
    ASSERT_EQ(meanwhile.status, 200) << meanwhile.text;
    EXPECT_EQ(meanwhile.body["channels"]["telegramBot"], "") << "the name is not known yet";
    EXPECT_EQ(bot.get_me_calls(), 1u) << "one refresh at a time";

    // The release has to come before get(), because the first request finishes only once the held
    // call is answered. Later requests take the name from what the service kept.
    bot.release_get_me();
    Reply asked = first.get();
    EXPECT_EQ(asked.body["channels"]["telegramBot"], "@HalvexTestBot") << asked.text;
    EXPECT_EQ(client.api("GET", "/notifications", other.jwt).body["channels"]["telegramBot"], "@HalvexTestBot");
    EXPECT_EQ(bot.get_me_calls(), 1u) << "the name is kept";
}

TEST_F(NotificationDeliveryTest, DigestSendsTodaysInsightsOnceOnEveryEnabledChannel) {
    TestUser demo = sign_in_demo(service, client);
    Reply generated = client.api("POST", "/ai/insights/generate", demo.jwt, nlohmann::json::object());
    ASSERT_EQ(generated.status, 200) << generated.text;
    // Preferences are saved per organisation, so the demo user's organisation is read from one of
    // the insights just generated.
    std::string demo_organisation = client.api("GET", "/ai/insights", demo.jwt).body["data"][0]["organisation_id"];
    store_preferences({{"telegram", {{"enabled", true}, {"chatId", "-2002"}}}}, demo, demo_organisation);
    // The chat is enabled but not linked yet, so this digest delivers nothing. It must not mark
    // the insights as sent either, since the digest further down still has to deliver them.
    Reply unlinked = client.api("POST", "/notifications/digest", demo.jwt, nlohmann::json::object());
    EXPECT_EQ(unlinked.body, (nlohmann::json{{"ok", false}, {"sent", 0}, {"errors", {not_linked}}})) << unlinked.text;
    EXPECT_TRUE(bot.sent_messages().empty());

    bot.add_update({{"message", {{"chat", {{"id", -2002}, {"type", "group"}, {"title", "Ops room"}}}, {"text", "/start@HalvexTestBot " + link_code(demo)}}}});
    // Asking for the chats makes the service pick up the start message and store the link. The
    // digest below relies on that.
    ASSERT_EQ(client.api("GET", "/notifications/telegram/chats", demo.jwt).body["chats"].size(), 1u);
    store_preferences({{"email", {{"enabled", true}, {"address", "owner@example.test"}}}, {"telegram", {{"enabled", true}, {"chatId", "-2002"}}}},
                      demo, demo_organisation);

    Reply first = client.api("POST", "/notifications/digest", demo.jwt, nlohmann::json::object());
    ASSERT_EQ(first.status, 200) << first.text;
    // The total of 2 is one mail and one Telegram message, as the checks on the two doubles
    // confirm.
    EXPECT_EQ(first.body, (nlohmann::json{{"ok", true}, {"sent", 2}, {"errors", nlohmann::json::array()}}));
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(smtp.messages()[0].recipients, std::vector<std::string>{"owner@example.test"});
    EXPECT_NE(smtp.messages()[0].data.find("Subject: Halvex digest: "), std::string::npos);
    ASSERT_EQ(bot.sent_messages().size(), 1u);
    EXPECT_EQ(bot.sent_messages()[0]["chat_id"], "-2002");

    // A repeated digest has nothing new to send. That is not an error, so the error list stays
    // empty and the sink still holds one mail.
    Reply again = client.api("POST", "/notifications/digest", demo.jwt, nlohmann::json::object());
    EXPECT_EQ(again.body["sent"], 0) << "every insight of today was already sent";
    EXPECT_EQ(again.body["errors"], nlohmann::json::array());
    EXPECT_EQ(smtp.messages().size(), 1u);

    // The delivery must also leave an entry in the audit trail. Its position does not matter, as
    // the test searches the latest entries for the action.
    auto audit = client.api("GET", "/agent/audit?limit=100", demo.jwt).body["data"];
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const auto& entry) { return entry["action"] == "notification.digest_sent"; }));
}

}  // namespace halvex::test
