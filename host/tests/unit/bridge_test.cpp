#include "app_context.h"
#include "bridge.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A service that records the operations that reached it.
class RecordingService : public BridgeService {
public:
    std::string name() const override { return "http"; }
    std::vector<std::string> operations() const override { return {"fetch", "not_admitted"}; }
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override {
        calls.push_back(operation + " " + args.dump());
        done(BridgeResult::success(7));
    }
    std::vector<std::string> calls;
};

BridgeResult invoke_sync(Bridge& bridge, const CallContext& caller, const std::string& cmd) {
    BridgeResult answer = BridgeResult::failure("no answer");
    bridge.invoke(caller, cmd, {{"x", 1}}, [&](BridgeResult result) { answer = std::move(result); });
    return answer;
}

const CallContext kMainPage{"main", "halvexhost://localhost", true};

TEST(Bridge, AdmittedCallReachesTheService) {
    Bridge bridge;
    auto service = std::make_shared<RecordingService>();
    bridge.add_service(service);
    const BridgeResult result = invoke_sync(bridge, kMainPage, "plugin:http|fetch");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.value, 7);
    EXPECT_EQ(service->calls, std::vector<std::string>{"fetch {\"x\":1}"});
}

TEST(Bridge, RefusalsNeverReachTheService) {
    Bridge bridge;
    auto service = std::make_shared<RecordingService>();
    bridge.add_service(service);
    struct Case {
        CallContext caller;
        std::string cmd;
        std::string error;
    };
    const Case cases[] = {
        {kMainPage, "plugin:nothing|here", "Command plugin:nothing|here not found"},
        {kMainPage, "plugin:menu|new", "Command plugin:menu|new not found"},  // admitted, not offered
        {kMainPage, "plugin:http|not_admitted", "Command plugin:http|not_admitted not allowed by ACL"},
        {{"main", "https://evil.test", true}, "plugin:http|fetch", "Command plugin:http|fetch not allowed by ACL"},
        {{"main", "halvexhost://localhost", false}, "plugin:http|fetch", "Command plugin:http|fetch not allowed by ACL"},
        {{"second", "halvexhost://localhost", true}, "plugin:http|fetch", "Command plugin:http|fetch not allowed by ACL"},
    };
    for (const Case& c : cases) {
        const BridgeResult result = invoke_sync(bridge, c.caller, c.cmd);
        EXPECT_FALSE(result.ok) << c.cmd;
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_TRUE(service->calls.empty());
}

TEST(AppContext, RegistersServicesInOrderAndRefusesTheLogCommand) {
    test::TempDir dir;
    AppContextResult built = build_app_context({nullptr, nullptr, UrlScope{}, dir.path() / "data", dir.path() / "cache"});
    ASSERT_TRUE(built.error.empty()) << built.error;
    Bridge& bridge = *built.context->bridge;
    EXPECT_EQ(bridge.service_names(), (std::vector<std::string>{"notification", "shell", "http", "store"}));
    EXPECT_EQ(invoke_sync(bridge, kMainPage, "plugin:log|log").error, "Command plugin:log|log not allowed by ACL");
}

}  // namespace
}  // namespace halvex
