#include "click_route.h"
#include "notification_clicks.h"
#include "notification_service.h"
#include "open_path_rule.h"
#include "shell_service.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace halvex {
namespace {

// Records what the services hand to the operating system; waits for it without fixed sleeps.
class Recorder : public Notifier, public UrlOpener {
public:
    void notify(const DesktopNotification& shown) override {
        record(shown.title + "|" + shown.body + (shown.click_route.empty() ? "" : "|" + shown.click_route));
    }
    Status open(const std::string& url) override {
        record(url);
        return url.find("fail") == std::string::npos ? Status::success() : Status::failure("Operation not supported");
    }
    std::string wait_for_record() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_records.empty(); });
        return m_records.empty() ? std::string() : m_records.front();
    }

private:
    void record(std::string entry) {
        std::lock_guard lock(m_mutex);
        m_records.push_back(std::move(entry));
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_records;
};

TEST(NotificationService, GrantsPermissionAndShowsTitleAndBody) {
    auto recorder = std::make_shared<Recorder>();
    NotificationService service(recorder, std::make_shared<WorkerPool>(1));
    EXPECT_EQ(test::call_sync(service, "is_permission_granted", {}).value, true);
    EXPECT_EQ(test::call_sync(service, "request_permission", {}).value, "granted");
    const BridgeResult shown =
        test::call_sync(service, "notify", {{"options", {{"title", "New insight"}, {"body", "Revenue fell"}}}});
    EXPECT_TRUE(shown.ok);
    EXPECT_TRUE(shown.value.is_null());
    EXPECT_EQ(recorder->wait_for_record(), "New insight|Revenue fell");
    EXPECT_FALSE(test::call_sync(service, "notify", {{"options", {{"body", "no title"}}}}).ok);
}

TEST(NotificationService, CarriesAnInAppClickRouteAndRefusesAnyOther) {
    auto recorder = std::make_shared<Recorder>();
    NotificationService service(recorder, std::make_shared<WorkerPool>(1));
    const auto notify = [&](nlohmann::json data) {
        return test::call_sync(service, "notify", {{"options", {{"title", "Answer ready"}, {"body", "Revenue rose"},
                                                                {"data", std::move(data)}}}});
    };
    for (const nlohmann::json& refused : std::vector<nlohmann::json>{
             {{"route", "https://example.com/"}}, {{"route", "#/c/a b"}}, {{"route", 7}}}) {
        EXPECT_FALSE(notify(refused).ok) << refused;
    }
    EXPECT_TRUE(notify({{"route", "#/c/conv-1"}}).ok);
    EXPECT_EQ(recorder->wait_for_record(), "Answer ready|Revenue rose|#/c/conv-1");
}

TEST(NotificationService, AClickRouteIsAFragmentOfTheApp) {
    for (const char* route : {"#/", "#/feed", "#/c/conv-1", "#/c/a%2Fb", "#/?conversation=x&y=(1)", "#/@:!$*+,;='~"}) {
        EXPECT_FALSE(click_route_refusal(route)) << route;
    }
    for (const std::string& route : std::vector<std::string>{"", "#", "#feed", "/c/x", "https://example.com/#/", "#/c/\"x\"", "#/a b",
                                    "#/<script>", "#/a#b", "#/%", "#/%4", "#/%zz", "#/\\host", "#/c/\u00e9",
                                    "#/c/x\n", std::string("#/x\0y", 5), "#/" + std::string(kMaxClickRouteLength, 'a')}) {
        EXPECT_TRUE(click_route_refusal(route)) << route;
    }
    EXPECT_FALSE(click_route_refusal("#/" + std::string(kMaxClickRouteLength - 2, 'a')));
}

TEST(NotificationClicks, TheDefaultActionOfARememberedNotificationLeadsToItsRouteOnce) {
    NotificationClicks clicks;
    clicks.remember(1, "#/c/one");
    clicks.remember(2, "#/c/two");
    clicks.note_activation_token(2, "token_TIME42");
    EXPECT_FALSE(clicks.take(1, "other-action"));
    EXPECT_FALSE(clicks.take(3, "default"));
    const std::optional<NotificationClick> second = clicks.take(2, "default");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->route, "#/c/two");
    EXPECT_EQ(second->activation_token, "token_TIME42");
    EXPECT_FALSE(clicks.take(2, "default"));
    clicks.forget(1);
    EXPECT_FALSE(clicks.take(1, "default"));
}

TEST(NotificationClicks, ForgetsTheOldestBeyondItsCapacity) {
    NotificationClicks clicks;
    for (std::uint32_t id = 0; id <= NotificationClicks::kCapacity; ++id) clicks.remember(id, "#/c/" + std::to_string(id));
    EXPECT_FALSE(clicks.take(0, "default"));
    EXPECT_EQ(clicks.take(1, "default")->route, "#/c/1");
    EXPECT_EQ(clicks.take(NotificationClicks::kCapacity, "default")->route, "#/c/" + std::to_string(NotificationClicks::kCapacity));
}

TEST(ShellService, PatternAdmitsTheFourSchemesOnly) {
    for (const char* path : {"https://portal.example.com/account", "http://x.y", "mailto:someone@example.com",
                             "tel:0123456789", "https://a_b", "https://bücher.example/", "https://日本.example/",
                             "mailto:josé@example.com"}) {
        EXPECT_FALSE(open_path_refusal(path)) << path;
    }
    for (const char* path : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.y", "https://", "https://x",
                             "mailto:", "tel:+123", "https:///x", " https://x.y", "smb://host/share",
                             "HTTPS://x.y", "x-scheme-handler:https://a.b", "https://\u00a0x.y", ""}) {
        EXPECT_TRUE(open_path_refusal(path)) << path;
    }
}

TEST(ShellService, MailtoLinksCarryOnlyMessageFields) {
    for (const char* path : {"mailto:a@b.c?subject=Hi&body=Text", "mailto:a@b.c?CC=d@e.f&bcc=g@h.i#x",
                             "mailto:a@b.c?", "mailto:a@b.c?subject=a&&body=b", "mailto:a@b.c?%73ubject=x", "mailto:a@b.c?subject"}) {
        EXPECT_FALSE(open_path_refusal(path)) << path;
    }
    for (const char* path : {"mailto:a@b.c?attach=/home/user/.ssh/id_rsa", "mailto:a@b.c?subject=x&attachment=/etc/passwd",
                             "mailto:a@b.c?%61ttach=/etc/passwd", "mailto:a@b.c?to=x@y.z", "mailto:a@b.c?body=x&file=%2Fetc"}) {
        EXPECT_EQ(open_path_refusal(path), "mailto links may carry only the subject, body, cc and bcc fields") << path;
    }
}

// Long links are checked in linear time on the ordinary stack: a backtracking engine overflowed at
// some 50,000 characters.
TEST(ShellService, MegabyteLinksAreCheckedWithoutExhaustingTheStack) {
    const std::string word(1 << 20, 'a');
    EXPECT_FALSE(open_path_refusal("https://example.com/" + word));
    EXPECT_FALSE(open_path_refusal("https://" + word));
    EXPECT_TRUE(open_path_refusal("mailto:x@y.z?" + word + "=1"));
    EXPECT_TRUE(open_path_refusal("ftp://" + word));
}

TEST(ShellService, OpensAdmittedPathsAndRefusesOthersWithThePatternText) {
    auto recorder = std::make_shared<Recorder>();
    ShellService service(recorder, std::make_shared<WorkerPool>(1));
    const BridgeResult refused = test::call_sync(service, "open", {{"path", "file:///etc/passwd"}});
    EXPECT_EQ(refused.error,
              R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    EXPECT_TRUE(test::call_sync(service, "open", {{"path", "mailto:help@example.com"}}).ok);
    EXPECT_EQ(recorder->wait_for_record(), "mailto:help@example.com");
    EXPECT_EQ(test::call_sync(service, "open", {{"path", "https://fail.example"}}).error, "Operation not supported");
}

}  // namespace
}  // namespace halvex
