#include "store_service.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace halvex {
namespace {

TEST(StoreService, KeepsValuesInAJsonFilePerStore) {
    test::TempDir dir;
    auto pool = std::make_shared<WorkerPool>(1);
    {
        StoreService store(dir.path(), pool);
        const BridgeResult loaded = test::call_sync(store, "load", {{"path", "settings.json"}});
        ASSERT_TRUE(loaded.ok) << loaded.error;
        const auto rid = loaded.value;
        EXPECT_EQ(test::call_sync(store, "get_store", {{"path", "settings.json"}}).value, rid);
        EXPECT_TRUE(test::call_sync(store, "set", {{"rid", rid}, {"key", "theme"}, {"value", {{"dark", true}}}}).ok);
        EXPECT_TRUE(test::call_sync(store, "set", {{"rid", rid}, {"key", "gone"}, {"value", 1}}).ok);
        EXPECT_EQ(test::call_sync(store, "delete", {{"rid", rid}, {"key", "gone"}}).value, true);
        EXPECT_EQ(test::call_sync(store, "length", {{"rid", rid}}).value, 1);
        EXPECT_EQ(test::call_sync(store, "get", {{"rid", rid}, {"key", "missing"}}).value, nlohmann::json({nullptr, false}));
    }
    EXPECT_EQ(nlohmann::json::parse(test::read_text(dir.path() / "settings.json")), nlohmann::json({{"theme", {{"dark", true}}}}));
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "settings.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    StoreService reopened(dir.path(), pool);
    EXPECT_TRUE(test::call_sync(reopened, "get_store", {{"path", "settings.json"}}).value.is_null());
    const auto rid = test::call_sync(reopened, "load", {{"path", "settings.json"}}).value;
    EXPECT_EQ(test::call_sync(reopened, "entries", {{"rid", rid}}).value,
              nlohmann::json::parse(R"([["theme",{"dark":true}]])"));
    EXPECT_TRUE(test::call_sync(reopened, "clear", {{"rid", rid}}).ok);
    EXPECT_EQ(test::call_sync(reopened, "keys", {{"rid", rid}}).value, nlohmann::json::array());
}

TEST(StoreService, RefusesPathsOutsideTheDataFolder) {
    test::TempDir dir;
    StoreService store(dir.path() / "data", std::make_shared<WorkerPool>(1));
    for (const std::string& path : {std::string("../escape.json"), std::string("/etc/passwd"), std::string("a/b.json"),
                                    std::string(".hidden"), std::string(".."), std::string("a..b"), std::string(),
                                    std::string(129, 'n'), std::string(1 << 20, 'n')}) {
        EXPECT_EQ(test::call_sync(store, "load", {{"path", path}}).error, "invalid store path") << path.substr(0, 40);
    }
    EXPECT_TRUE(test::call_sync(store, "load", {{"path", std::string(128, 'n')}}).ok);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.json"));
    EXPECT_EQ(test::call_sync(store, "get", {{"rid", 99}, {"key", "x"}}).error, "store with id 99 not found");
}

}  // namespace
}  // namespace halvex
