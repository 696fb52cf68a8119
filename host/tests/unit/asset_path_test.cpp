#include "asset_path.h"
#include "asset_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace halvex {
const AssetTable& test_assets();
}

namespace halvex {
namespace {

struct ResolveCase {
    std::string url;
    std::string served_key;
    std::string requested_path;
};

class AssetPathTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(AssetPathTest, ResolvesToTheExpectedAsset) {
    const ResolveCase& c = GetParam();
    const ResolvedAsset resolved = resolve_asset(test_assets(), c.url);
    ASSERT_NE(resolved.entry, nullptr);
    EXPECT_EQ(resolved.entry->key, c.served_key);
    EXPECT_EQ(resolved.requested_path, c.requested_path);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AssetPathTest,
    ::testing::Values(ResolveCase{"halvexhost://localhost/", "/index.html", "index.html"},
                      ResolveCase{"halvexhost://localhost", "/index.html", "index.html"},
                      ResolveCase{"halvexhost://localhost/index.html", "/index.html", "index.html"},
                      ResolveCase{"halvexhost://localhost/index.html/", "/index.html", "index.html"},
                      ResolveCase{"halvexhost://localhost/app.js?v=2&x=/y", "/app.js", "app.js"},
                      ResolveCase{"halvexhost://localhost/app.js#/route?x", "/app.js", "app.js"},
                      ResolveCase{"halvexhost://localhost/favicon%2D16x16.png", "/favicon-16x16.png", "favicon-16x16.png"},
                      ResolveCase{"halvexhost://localhost/docs\\index.html", "/docs/index.html", "docs\\index.html"},
                      ResolveCase{"halvexhost://localhost//docs//index.html", "/docs/index.html", "/docs//index.html"},
                      ResolveCase{"halvexhost://localhost/about", "/about.html", "about"},
                      ResolveCase{"halvexhost://localhost/docs", "/docs/index.html", "docs"},
                      ResolveCase{"halvexhost://localhost/docs/", "/docs/index.html", "docs"},
                      ResolveCase{"halvexhost://localhost/no/such/file.js", "/index.html", "no/such/file.js"},
                      ResolveCase{"halvexhost://localhost/%FF.js", "/index.html", "\xEF\xBF\xBD.js"},
                      ResolveCase{"https://evil.test/app.js", "/index.html", "index.html"},
                      ResolveCase{"halvexhost://localhost%FF/app.js", "/app.js", "/app.js"},
                      ResolveCase{"halvexhost://localhost/../app.js", "/index.html", "../app.js"}));

TEST(AssetPath, KeysDropEmptySegmentsAndSplitOnBackslash) {
    EXPECT_EQ(asset_key("assets\\x.js"), "/assets/x.js");
    EXPECT_EQ(asset_key("//a///b/"), "/a/b");
    EXPECT_EQ(asset_key("index.html"), "/index.html");
}

TEST(AssetPath, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(request_asset_path("halvexhost://localhost/a%C3%28b"), "a\xEF\xBF\xBD(b");
    EXPECT_EQ(request_asset_path("halvexhost://localhost/%E2%82%AC"), "\xE2\x82\xAC");
}

TEST(AssetPath, EachFallbackIsLoggedAtDebugLevel) {
    test::CapturedLog log;
    resolve_asset(test_assets(), "halvexhost://localhost/missing");
    const std::string text = log.text();
    EXPECT_NE(text.find("[DEBUG] Asset `missing` not found; fallback to missing.html"), std::string::npos) << text;
    EXPECT_NE(text.find("Asset `missing.html` not found; fallback to missing/index.html"), std::string::npos);
    EXPECT_NE(text.find("Asset `missing/index.html` not found; fallback to index.html"), std::string::npos);
}

}  // namespace
}  // namespace halvex
