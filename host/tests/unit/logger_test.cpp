#include "logger.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <thread>

namespace halvex {
namespace {

TEST(Logger, LineHasUtcTimeTargetLevelAndMessage) {
    const std::string line = Logger::format_line("halvex::assets", LogLevel::Trace, "hello");
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\[halvex::assets\]\[TRACE\] hello\n)")))
        << line;
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
        EXPECT_NE(Logger::format_line("t", level, "m").find("[t][" + std::string(log_level_name(level)) + "] m"),
                  std::string::npos);
    }
}

TEST(Logger, FileIsPrivateAndRestartsInsteadOfPassingTheLimit) {
    test::TempDir dir;
    const auto file = dir.path() / "host.log";
    {
        Logger logger({false, file, 40000});
        const std::string message(90, 'x');
        for (int i = 0; i < 1000; ++i) logger.log("t", LogLevel::Info, message + std::to_string(i));
    }
    EXPECT_LE(std::filesystem::file_size(file), 40000u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    const std::string text = test::read_text(file);
    EXPECT_NE(text.find(std::string(90, 'x') + "999\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(90, 'x') + "0\n"), std::string::npos);  // the first file was deleted
    EXPECT_TRUE(std::regex_search(text.substr(0, 60), std::regex(R"(^\d{4}-\d\d-\d\dT[\d:.]+Z\[t\]\[INFO\] x)")));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Logger, ConcurrentRecordsStayWholeLines) {
    test::TempDir dir;
    const auto file = dir.path() / "host.log";
    {
        Logger logger({false, file, 1 << 20});
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 200; ++i) logger.log("t", LogLevel::Debug, std::string(50, char('a' + t)));
            });
        }
        for (auto& thread : threads) thread.join();
    }
    std::istringstream lines(test::read_text(file));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(.*\[t\]\[DEBUG\] (a{50}|b{50}|c{50}|d{50}))"))) << line;
    }
    EXPECT_EQ(count, 800);
}

TEST(Logger, SecretsNeverReachTheFile) {
    test::TempDir dir;
    const auto file = dir.path() / "host.log";
    {
        Logger logger({false, file, 40000});
        logger.log("t", LogLevel::Trace, "X-Appwrite-JWT: eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
        logger.log("t", LogLevel::Debug, R"(body {"email":"a@b.c","password":"hunter2"})");
    }
    const std::string text = test::read_text(file);
    EXPECT_EQ(text.find("eyJ"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

}  // namespace
}  // namespace halvex
