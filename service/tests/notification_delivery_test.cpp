#include <filesystem>
#include <fstream>

#include "support/bot_api_double.h"
#include "support/demo_sign_in.h"
#include "support/service_test.h"
#include "support/smtp_sink.h"

namespace halvex::test {

namespace {

const std::string bot_token = "123456:test-token";

// Private chats and a group that wrote to the bot; the group appears twice.
nlohmann::json bot_updates() {
    return nlohmann::json::parse(R"([
        {"update_id": 1, "message": {"chat": {"id": 1001, "type": "private", "first_name": "Ada", "username": "ada"}}},
        {"update_id": 2, "message": {"chat": {"id": -2002, "type": "group", "title": "Ops room"}}},
        {"update_id": 3, "edited_message": {"chat": {"id": -2002, "type": "group", "title": "Ops room"}}}
    ])");
}

// The default deployment profile with the loopback SMTP server and bot API added.
std::filesystem::path profile_with_channels(int smtp_port, const std::string& bot_url) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("halvex-channels-" + std::to_string(::getpid()) + "-" +
                                                                          std::to_string(smtp_port) + ".env");
    std::ifstream base(HALVEX_DEPLOY_FILE);
    std::ofstream profile(file);
    profile << base.rdbuf() << "\nSMTP_URL=smtp://127.0.0.1:" << smtp_port << "\nSMTP_FROM=alerts@halvex.test\n"
            << "TELEGRAM_API_URL=" << bot_url << "\nTELEGRAM_BOT_TOKEN=" << bot_token << "\n";
    return file;
}

}  // namespace

class NotificationDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }
    void TearDown() override { std::filesystem::remove(profile); }

    void store_preferences(const nlohmann::json& preferences, const TestUser& owner, const std::string& owner_organisation) {
        Reply stored = client.api("POST", "/settings", owner.jwt,
                                  nlohmann::json{{"userId", owner.id}, {"organisationId", owner_organisation},
                                                 {"settingKey", "notification_preferences"}, {"settingValue", preferences}});
        ASSERT_EQ(stored.status, 200) << stored.text;
    }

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
    EXPECT_EQ(status.body["channels"], (nlohmann::json{{"email", true}, {"telegram", true}, {"telegramBot", "@HalvexTestBot"}}));
}

TEST_F(NotificationDeliveryTest, TestEmailArrivesAtTheFormsAddressOrTheAccountEmail) {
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
        ReceivedMail mail = smtp.messages().back();
        EXPECT_EQ(mail.from, "alerts@halvex.test");
        EXPECT_EQ(mail.recipients, std::vector<std::string>{c.recipient});
        EXPECT_NE(mail.data.find("\r\nSubject: Halvex test notification\r\n"), std::string::npos) << mail.data;
        EXPECT_NE(mail.data.find("To: <" + c.recipient + ">"), std::string::npos) << mail.data;
    }
    EXPECT_EQ(smtp.messages().size(), 2u);

    Reply injected = client.api("POST", "/notifications/test", user.jwt,
                                nlohmann::json{{"channel", "email"}, {"overrides", {{"email", {{"address", "a@b.test\r\nBcc: x@y.test"}}}}}});
    EXPECT_EQ(injected.body["ok"], false);
    EXPECT_EQ(smtp.messages().size(), 2u) << "an address with a line break is refused, not sent";
}

TEST_F(NotificationDeliveryTest, TelegramChatsTestMessageAndWebhookTakeover) {
    Reply chats = client.api("GET", "/notifications/telegram/chats", user.jwt);
    ASSERT_EQ(chats.status, 200) << chats.text;
    EXPECT_EQ(chats.body["ok"], true);
    EXPECT_EQ(chats.body["chats"], (nlohmann::json::array({{{"id", "1001"}, {"title", "Ada"}, {"username", "ada"}},
                                                            {{"id", "-2002"}, {"title", "Ops room"}}})));

    Reply without_chat = client.api("POST", "/notifications/test", user.jwt,
                                    nlohmann::json{{"channel", "telegram"}, {"overrides", {{"telegram", {{"enabled", true}, {"chatId", ""}}}}}});
    EXPECT_EQ(without_chat.body["ok"], false);
    EXPECT_TRUE(bot.sent_messages().empty());
    Reply sent = client.api("POST", "/notifications/test", user.jwt,
                            nlohmann::json{{"channel", "telegram"}, {"overrides", {{"telegram", {{"enabled", true}, {"chatId", 1001}}}}}});
    EXPECT_EQ(sent.body, (nlohmann::json{{"ok", true}})) << sent.text;
    ASSERT_EQ(bot.sent_messages().size(), 1u);
    EXPECT_EQ(bot.sent_messages()[0]["chat_id"], "1001");
    EXPECT_NE(bot.sent_messages()[0]["text"].get<std::string>().find("Halvex test notification"), std::string::npos);

    bot.set_webhook();
    Reply conflict = client.api("GET", "/notifications/telegram/chats", user.jwt);
    EXPECT_EQ(conflict.body["ok"], false);
    EXPECT_NE(conflict.body["error"].get<std::string>().find("webhook"), std::string::npos) << conflict.text;
    EXPECT_EQ(conflict.body["chats"], nlohmann::json::array());
    Reply relinked = client.api("POST", "/notifications/telegram/relink", user.jwt, nlohmann::json::object());
    EXPECT_EQ(relinked.body["ok"], true) << relinked.text;
    EXPECT_EQ(relinked.body["chats"].size(), 2u);
    EXPECT_EQ(service.log().find(bot_token), std::string::npos) << "the bot token never reaches the log";
}

TEST_F(NotificationDeliveryTest, DigestSendsTodaysInsightsOnceOnEveryEnabledChannel) {
    TestUser demo = sign_in_demo(service, client);
    Reply generated = client.api("POST", "/ai/insights/generate", demo.jwt, nlohmann::json::object());
    ASSERT_EQ(generated.status, 200) << generated.text;
    std::string demo_organisation = client.api("GET", "/ai/insights", demo.jwt).body["data"][0]["organisation_id"];
    store_preferences({{"email", {{"enabled", true}, {"address", "owner@example.test"}}}, {"telegram", {{"enabled", true}, {"chatId", "-2002"}}}},
                      demo, demo_organisation);

    Reply first = client.api("POST", "/notifications/digest", demo.jwt, nlohmann::json::object());
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body, (nlohmann::json{{"ok", true}, {"sent", 2}, {"errors", nlohmann::json::array()}}));
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(smtp.messages()[0].recipients, std::vector<std::string>{"owner@example.test"});
    EXPECT_NE(smtp.messages()[0].data.find("Subject: Halvex digest: "), std::string::npos);
    ASSERT_EQ(bot.sent_messages().size(), 1u);
    EXPECT_EQ(bot.sent_messages()[0]["chat_id"], "-2002");

    Reply again = client.api("POST", "/notifications/digest", demo.jwt, nlohmann::json::object());
    EXPECT_EQ(again.body["sent"], 0) << "every insight of today was already sent";
    EXPECT_EQ(again.body["errors"], nlohmann::json::array());
    EXPECT_EQ(smtp.messages().size(), 1u);

    auto audit = client.api("GET", "/agent/audit?limit=100", demo.jwt).body["data"];
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const auto& entry) { return entry["action"] == "notification.digest_sent"; }));
}

}  // namespace halvex::test
