// The HTTP service's memory while the page leaves responses unread: 1,000 responses of 64 KiB from a
// loopback server, each answered by "fetch_send" and never read. The resident size is printed every
// 100 responses and once the service has released them all; it stays flat instead of growing by the
// 64 MB those bodies add up to. The release limit is shortened from 60 s to 200 ms so that releases
// happen during the run.

#include "host_log.h"
#include "http_service.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

constexpr int kResponses = 1000;
constexpr std::size_t kBodyBytes = 64 * 1024;

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

halvex::BridgeResult call(halvex::HttpService& service, const std::string& operation, nlohmann::json args) {
    std::promise<halvex::BridgeResult> answer;
    service.call(operation, std::move(args), [&answer](halvex::BridgeResult result) { answer.set_value(std::move(result)); });
    return answer.get_future().get();
}

}  // namespace

int main() {
    halvex::install_logger(std::make_shared<halvex::Logger>(halvex::LoggerOptions{false, {}, 0}));
    httplib::Server server;
    const std::string body(kBodyBytes, 'x');
    server.Get("/body", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    const auto folder = std::filesystem::temp_directory_path() / ("halvex-unread-bench-" + std::to_string(::getpid()));
    {
        halvex::HttpService service(halvex::UrlScope({{"http", "127.0.0.1", port}}), folder / ".cookies",
                                    std::chrono::milliseconds(200));
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/body";
        const nlohmann::json headers = nlohmann::json::array({nlohmann::json::array({"Connection", "close"})});
        std::printf("unread responses of %zu KiB: resident size before: %ld KiB\n", kBodyBytes / 1024, resident_kib());
        for (int i = 1; i <= kResponses; ++i) {
            const halvex::BridgeResult id = call(
                service, "fetch", {{"clientConfig", {{"method", "GET"}, {"url", url}, {"headers", headers}, {"data", nullptr}}}});
            call(service, "fetch_send", {{"rid", id.value}});
            if (i % 100 == 0) {
                std::printf("after %4d: resident %ld KiB, held %zu ids, %zu KiB unread\n", i, resident_kib(),
                            service.holdings().ids, service.holdings().buffered_bytes / 1024);
            }
        }
        while (service.holdings().ids != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::printf("all released: resident %ld KiB, held 0 ids\n", resident_kib());
    }
    server.stop();
    listener.join();
    std::filesystem::remove_all(folder);
    return 0;
}
