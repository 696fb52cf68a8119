#pragma once
// HTTP requests made by the host on the page's behalf, limited to the allow-list. Transfers run on
// one network thread driving libcurl's multi interface; bodies stream to the page as they arrive,
// and receiving pauses while too much is waiting to be read. Redirects are followed one hop at a
// time, each target checked against the allow-list before anything connects to it. A response the
// page leaves unread for `unread_limit` is released, so that bodies nobody reads cannot pile up.

#include "bridge_service.h"
#include "http_request.h"
#include "http_transfer.h"
#include "url_scope.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace halvex {

class HttpService : public BridgeService {
public:
    static constexpr std::chrono::milliseconds kUnreadLimit{60'000};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `cookie_jar` is created with mode 0600; its folder with 0700. `clock` measures how long
    // responses wait unread.
    HttpService(UrlScope scope, std::filesystem::path cookie_jar, std::chrono::milliseconds unread_limit = kUnreadLimit,
                Clock clock = std::chrono::steady_clock::now);
    ~HttpService() override;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    std::string name() const override { return "http"; }
    std::vector<std::string> operations() const override;
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;

    // Largest body chunk returned by one read, and the amount buffered before receiving pauses.
    static constexpr std::size_t kMaxChunkBytes = 1 << 20;
    static constexpr std::size_t kPauseThresholdBytes = 4 << 20;

    // What the service holds for the page: live and remembered ids, body bytes not yet read, and
    // transfers whose response has not ended yet.
    struct Holdings {
        std::size_t ids = 0;
        std::size_t buffered_bytes = 0;
        std::size_t unfinished = 0;
    };
    Holdings holdings() const;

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
    // With m_mutex held: releases responses left unread too long and prunes remembered ids.
    void release_unread(std::chrono::steady_clock::time_point now, std::vector<TransferPtr>& released);
    void sweep_unread();

    bool configure(HttpTransfer& transfer);
    void apply_request(HttpTransfer& transfer);
    // On the network thread, after a followed redirect's response ended: "" when the next hop
    // started, else why the transfer fails.
    std::string follow_redirect(HttpTransfer& transfer);
    void run_network();
    void post_network(std::function<void()> task);
    void finish_transfer(CURL* easy, CURLcode code);
    void discard_transfer(const TransferPtr& transfer);

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* transfer);
    static void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* service);
    static void unlock_share(CURL*, curl_lock_data data, void* service);

    UrlScope m_scope;
    std::filesystem::path m_cookie_jar;
    std::chrono::milliseconds m_unread_limit;
    Clock m_clock;
    std::atomic<bool> m_cookie_jar_loaded{false};
    CURLSH* m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_share_locks;
    CURLM* m_multi = nullptr;

    mutable std::mutex m_mutex;  // transfers, ids and their state
    std::uint64_t m_next_id = 1;
    std::map<std::uint64_t, TransferPtr> m_requests;
    std::map<std::uint64_t, TransferPtr> m_bodies;
    // Requests cancelled before any "fetch_send" asked for them, and responses released unread: the
    // next call on such an id answers "Request canceled", whichever call reached the host first.
    // Ids nobody asks about again are forgotten after `m_unread_limit`.
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> m_canceled_ids;
    std::chrono::steady_clock::time_point m_last_sweep;

    std::mutex m_task_mutex;  // work handed to the network thread
    std::deque<std::function<void()>> m_network_tasks;
    std::map<CURL*, TransferPtr> m_active;  // network thread only
    std::atomic<bool> m_stopping{false};
    std::thread m_network;
};

}  // namespace halvex
