#pragma once
// HTTP requests made by the host on the page's behalf, limited to the allow-list. Transfers run on
// one network thread driving libcurl's multi interface; bodies stream to the page as they arrive,
// and receiving pauses while too much is waiting to be read.

#include "bridge_service.h"
#include "http_request.h"
#include "http_transfer.h"
#include "url_scope.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace halvex {

class HttpService : public BridgeService {
public:
    // `cookie_jar` is created with mode 0600; its folder with 0700.
    HttpService(UrlScope scope, std::filesystem::path cookie_jar);
    ~HttpService() override;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    std::string name() const override { return "http"; }
    std::vector<std::string> operations() const override;
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;

    // Largest body chunk returned by one read, and the amount buffered before receiving pauses.
    static constexpr std::size_t kMaxChunkBytes = 1 << 20;
    static constexpr std::size_t kPauseThresholdBytes = 4 << 20;

private:
    using TransferPtr = std::shared_ptr<HttpTransfer>;
    using Reply = std::function<void()>;

    BridgeResult fetch(const nlohmann::json& args);
    BridgeResult start_data_url(const HttpRequestSpec& request_spec);
    BridgeResult start_network_request(HttpRequestSpec request_spec);
    // "fetch_send" (the response head) or "fetch_read_body" (the next chunk): answers at once or
    // when the transfer gets there.
    void wait_for(bool body, std::uint64_t id, BridgeCallback done);
    BridgeResult cancel(std::uint64_t id, bool body);

    // With m_mutex held: answers the waiting calls that the transfer's state now allows.
    void settle(TransferPtr transfer, std::vector<Reply>& replies);
    BridgeResult take_chunk(HttpTransfer& transfer);
    void forget(const HttpTransfer& transfer);

    bool configure(HttpTransfer& transfer, const HttpRequestSpec& request_spec);
    void run_network();
    void post_network(std::function<void()> task);
    void finish_transfer(CURL* easy, CURLcode code);
    void discard_transfer(const TransferPtr& transfer);

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* transfer);
    static int on_before_request(void* transfer, char*, char*, int, int);
    static void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* service);
    static void unlock_share(CURL*, curl_lock_data data, void* service);

    UrlScope m_scope;
    std::filesystem::path m_cookie_jar;
    std::atomic<bool> m_cookie_jar_loaded{false};
    CURLSH* m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_share_locks;
    CURLM* m_multi = nullptr;

    std::mutex m_mutex;  // transfers, ids and their state
    std::uint64_t m_next_id = 1;
    std::map<std::uint64_t, TransferPtr> m_requests;
    std::map<std::uint64_t, TransferPtr> m_bodies;
    // Requests cancelled before any "fetch_send" asked for them: the id stays live until a send has
    // answered "Request canceled", whichever of the two calls reached the host first.
    std::set<std::uint64_t> m_canceled_requests;

    std::mutex m_task_mutex;  // work handed to the network thread
    std::deque<std::function<void()>> m_network_tasks;
    std::map<CURL*, TransferPtr> m_active;  // network thread only
    std::atomic<bool> m_stopping{false};
    std::thread m_network;
};

}  // namespace halvex
