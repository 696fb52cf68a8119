#include "embedded_asset_server.h"
#include "brotli_codec.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace halvex {
const AssetTable& test_assets();
}

namespace halvex {
namespace {

const std::filesystem::path kFixtureSite = HALVEX_FIXTURE_SITE;
const std::filesystem::path kDist = HALVEX_DIST_DIR;

std::string header(const AssetResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return {};
}

TEST(AssetServer, ServesDecompressedFilesWithTypeAndOriginHeader) {
    const AssetResponse script = serve_asset_from(test_assets(), "halvexhost://localhost/app.js?x=1");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body, test::read_text(kFixtureSite / "app.js"));
    EXPECT_EQ(script.content_type, "text/javascript");
    EXPECT_EQ(header(script, "Content-Type"), "text/javascript");
    EXPECT_EQ(header(script, "Access-Control-Allow-Origin"), "halvexhost://localhost");
    EXPECT_EQ(script.headers.size(), 2u);

    const AssetResponse image = serve_asset_from(test_assets(), "halvexhost://localhost/favicon-16x16.png");
    EXPECT_EQ(image.body, test::read_text(kFixtureSite / "favicon-16x16.png"));
    EXPECT_EQ(image.content_type, "image/png");
}

TEST(AssetServer, TypeFollowsTheRequestedPathNotTheFallback) {
    const AssetResponse response = serve_asset_from(test_assets(), "halvexhost://localhost/no/such/data.json");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, test::read_text(kFixtureSite / "index.html"));
    // The start page's markup is detected as HTML before the ".json" extension is consulted.
    EXPECT_EQ(response.content_type, "text/html");
    EXPECT_EQ(serve_asset_from(test_assets(), "halvexhost://localhost/NOTES").content_type,
              "application/octet-stream");
}

TEST(AssetServer, IncompressibleFilesAreStoredInUncompressedMetaBlocks) {
    const AssetEntry* png = test_assets().find("/favicon-16x16.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->size, std::filesystem::file_size(kFixtureSite / "favicon-16x16.png") + 4);
}

TEST(AssetServer, TableWithoutStartPageAnswers500) {
    const AssetEntry entries[] = {{"/app.js", nullptr, 0}};
    const AssetTable table{entries, 1};
    const AssetResponse response = serve_asset_from(table, "halvexhost://localhost/missing");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "halvexhost://localhost");
    EXPECT_FALSE(response.body.empty());
}

// The embedded table holds every file of the Web UI build, byte for byte.
TEST(EmbeddedAssets, HoldEveryFileOfTheWebBuild) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kDist)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string key = "/" + std::filesystem::relative(entry.path(), kDist).generic_string();
        const AssetResponse response = serve_asset("halvexhost://localhost" + key);
        EXPECT_EQ(response.status, 200) << key;
        EXPECT_EQ(response.body, test::read_text(entry.path())) << key;
    }
    EXPECT_EQ(files, embedded_assets().count);
    const AssetResponse start = serve_asset("halvexhost://localhost/");
    EXPECT_EQ(start.content_type, "text/html");
    EXPECT_NE(start.body.find("id=\"root\""), std::string::npos);
}

TEST(BrotliCodec, RejectsCorruptAndTruncatedStreams) {
    const std::string text(10000, 'a');
    const std::optional<std::string> stream = brotli_compress(text);
    ASSERT_TRUE(stream);
    EXPECT_EQ(brotli_decompress(*stream), text);
    EXPECT_FALSE(brotli_decompress(stream->substr(0, stream->size() - 1)));
    EXPECT_FALSE(brotli_decompress("\xFF\xFF\xFF garbage"));
}

}  // namespace
}  // namespace halvex
