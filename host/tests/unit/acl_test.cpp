#include "acl.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace halvex {
namespace {

TEST(Acl, Admits129DistinctOperationNames) {
    const auto& names = acl::admitted_commands();
    EXPECT_EQ(names.size(), 129u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 129u);
    const std::regex form(R"(plugin:[a-z]+\|[a-z_]+)");
    for (const std::string& name : names) EXPECT_TRUE(std::regex_match(name, form)) << name;
    for (const char* name : {"plugin:http|fetch", "plugin:http|fetch_cancel_body", "plugin:notification|notify",
                             "plugin:shell|open", "plugin:store|values", "plugin:window|internal_toggle_maximize",
                             "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:webview|internal_toggle_devtools"}) {
        EXPECT_TRUE(acl::is_admitted(name)) << name;
    }
    for (const char* name : {"plugin:log|log", "plugin:window|close", "plugin:window|set_size", "plugin:http|fetch ",
                             "plugin:shell|execute", "PLUGIN:http|fetch", ""}) {
        EXPECT_FALSE(acl::is_admitted(name)) << name;
    }
}

TEST(Acl, GrantIsBoundToTheMainWindowTopFrameOfTheOwnOrigin) {
    EXPECT_TRUE(acl::caller_is_granted({"main", "halvexhost://localhost", true}));
    EXPECT_FALSE(acl::caller_is_granted({"main", "halvexhost://localhost", false}));
    EXPECT_FALSE(acl::caller_is_granted({"other", "halvexhost://localhost", true}));
    EXPECT_FALSE(acl::caller_is_granted({"main", "https://evil.test", true}));
    EXPECT_FALSE(acl::caller_is_granted({"main", "halvexhost://localhost.evil.test", true}));
    EXPECT_FALSE(acl::caller_is_granted({"main", "null", true}));
}

TEST(Acl, RefusalTexts) {
    EXPECT_EQ(acl::not_found_error("plugin:x|y"), "Command plugin:x|y not found");
    EXPECT_EQ(acl::not_allowed_error("plugin:log|log"), "Command plugin:log|log not allowed by ACL");
}

}  // namespace
}  // namespace halvex
