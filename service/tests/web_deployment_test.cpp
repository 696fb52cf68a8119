/*
 * Checks how the service hands out its static folder: a real asset with its own type, the index
 * page for paths that match no file, and no reply that holds the contents of jwt.key from the
 * neighbouring data folder.
 */
#include <fstream>
#include <iterator>

#include "support/service_test.h"

namespace halvex::test {

using WebDeploymentTest = ServiceTest;

TEST_F(WebDeploymentTest, ServesFilesWithTypesAndIndexForUnknownPaths) {
    // The fixture's static folder holds index.html; add an asset beside it.
    std::filesystem::path assets = service.data_dir().parent_path() / "static" / "assets";
    std::filesystem::create_directories(assets);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is requested.
    std::ofstream(assets / "app-1a2b.js") << "console.log(1)";

    Reply script = client.send("GET", "/assets/app-1a2b.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.text, "console.log(1)");
    EXPECT_EQ(script.header("content-type"), "text/javascript; charset=utf-8");

    for (const std::string& path : {"/", "/settings/deep/route", "/missing.png"}) {
        Reply page = client.send("GET", path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8") << path;
        EXPECT_NE(page.text.find("<title>Halvex Agent</title>"), std::string::npos) << path;
    }
    std::ifstream key_file(service.data_dir() / "jwt.key", std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(key_file)), std::istreambuf_iterator<char>());
    // Had the key file not been read, key would be empty and find() would return 0, which fails
    // the check instead of passing it unnoticed.
    for (const std::string& path : {"/../data/jwt.key", "/assets/../../data/jwt.key", "/%2e%2e/data/jwt.key"})
        EXPECT_EQ(client.send("GET", path).text.find(key), std::string::npos) << path;
}

}  // namespace halvex::test
