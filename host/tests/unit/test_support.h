#pragma once
// Helpers shared by the unit tests: temporary folders, synchronous bridge calls, captured logs.

#include "bridge_service.h"
#include "host_log.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace halvex::test {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("halvex-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Calls one operation and waits for its answer; a missing answer fails the test after a minute.
inline BridgeResult call_sync(BridgeService& service, const std::string& operation, nlohmann::json args) {
    auto promise = std::make_shared<std::promise<BridgeResult>>();
    auto answer = promise->get_future();
    service.call(operation, std::move(args), [promise](BridgeResult result) { promise->set_value(std::move(result)); });
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        return BridgeResult::failure("test: no answer from " + operation);
    }
    return answer.get();
}

// Polls `condition` until it holds; false after a minute.
template <typename Condition>
bool wait_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sends the process-wide log to a file for the life of the object.
class CapturedLog {
public:
    CapturedLog() {
        install_logger(std::make_shared<Logger>(LoggerOptions{false, m_dir.path() / "test.log", 1 << 20}));
    }
    ~CapturedLog() { install_logger(std::make_shared<Logger>(LoggerOptions{})); }
    std::string text() const { return read_text(m_dir.path() / "test.log"); }

private:
    TempDir m_dir;
};

}  // namespace halvex::test
