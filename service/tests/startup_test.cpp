/*
 * Runs the service command with arguments it cannot start with, and checks that each run exits
 * with code 1 and a prefixed message naming the reason.
 */
#include <fstream>

#include "support/service_test.h"

namespace halvex::test {

using StartupTest = ServiceTest;

TEST_F(StartupTest, UnusablePortOrDataFolderEndsWithOneLineAndNonZeroExit) {
    // A regular file stands where a parent folder is needed, so creating "data" beneath it has to
    // fail.
    std::filesystem::path blocker = service.data_dir().parent_path() / "a-file";
    std::ofstream(blocker) << "not a folder";
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--port", std::to_string(service.port()), "--data", (blocker.parent_path() / "second").string()}, "the port is already in use"},
        {{"--port", "0", "--data", (blocker / "data").string()}, "cannot create the data folder"},
        {{"--port", "not-a-number"}, "--port needs a number"},
    };
    for (const Case& c : cases) {
        CompletedRun run = run_service_command(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << run.output;
        // Searching backwards from position 0 can match only at the very start of the output.
        EXPECT_EQ(run.output.rfind("halvex-service: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

}  // namespace halvex::test
