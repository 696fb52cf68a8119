/*
 * Runs page requests through libcurl on one network thread and lets the page collect each result
 * in steps. fetch registers a transfer and returns its id, fetch_send waits for the response head
 * and trades that id for a body id, and fetch_read_body takes the body in chunks. The calls and
 * the libcurl callbacks meet in settle, which runs under m_mutex and gathers replies to be sent
 * after the lock is released. Work on a running easy handle is queued for the network thread.
 * Responses the page leaves unread are dropped after a time limit.
 */
#include "http_service.h"

#include "app_config.h"
#include "data_url.h"
#include "host_log.h"
#include "json_args.h"
#include "redirect_rule.h"
#include "secret_redaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace halvex {
namespace {

// Applies when the page gives no maxRedirections.
constexpr long kDefaultMaxRedirections = 10;
constexpr long kReceiveBufferBytes = 256 * 1024;
constexpr long kUploadBufferBytes = 1024 * 1024;
// Upper bound for one wait of the network loop; a wakeup or socket activity ends the wait sooner.
constexpr int kPollTimeoutMs = 1000;
constexpr auto kMaxSweepInterval = std::chrono::milliseconds(1000);
constexpr std::string_view kLogTarget = "halvex::http";

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Also strips the line ending that libcurl leaves on each header line; a line of white space alone
// gives an empty view.
std::string_view trim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// Only the list's names are lowered, so the name argument has to be in lower case already.
bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& pair) { return lower(pair.first) == name; });
}

BridgeResult unknown_id(std::uint64_t id) { return BridgeResult::failure("invalid request id " + std::to_string(id)); }

BridgeResult canceled() { return BridgeResult::failure("Request canceled"); }

BridgeResult not_in_scope(const std::string& url) {
    return BridgeResult::failure("url not allowed on the configured scope: " + url);
}

// scheme://host:port of a parsed URL: hops within one origin keep the caller's credentials.
std::string origin_of(const ParsedUrl& url) { return url.scheme + "://" + url.host + ":" + std::to_string(url.port); }

// Statuses whose responses never have a body; the page does not read them.
bool is_null_body_status(long status) {
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

nlohmann::json head_json(const HttpResponseHead& head, std::uint64_t body_id) {
    // Starting from an explicit array gives [] when there are no headers, and pairs keep repeated
    // names apart, which an object keyed by name would merge.
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : head.headers) headers.push_back({name, value});
    return {{"status", head.status},
            {"statusText", head.status_text},
            {"url", head.url},
            {"headers", std::move(headers)},
            {"rid", body_id}};
}

// Creates the jar (and its folder) private to the user before libcurl writes it; libcurl keeps the
// mode of an existing jar when it rewrites it.
void prepare_cookie_jar(const std::filesystem::path& jar) {
    if (!app_config::ensure_private_dir(jar.parent_path())) return;
    // Opening without O_TRUNC keeps cookies from earlier runs, and O_NOFOLLOW fails on a symbolic
    // link in the jar's place. The fchmod below is needed because the mode given to open applies
    // only to a file it creates.
    const int fd = ::open(jar.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace

HttpService::HttpService(UrlScope scope, std::filesystem::path cookie_jar, std::chrono::milliseconds unread_limit,
                         Clock clock)
    : m_scope(std::move(scope)), m_cookie_jar(std::move(cookie_jar)), m_unread_limit(unread_limit), m_clock(std::move(clock)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    prepare_cookie_jar(m_cookie_jar);
    m_share = curl_share_init();
    // Cookies are shared by all transfers, so one set by a response is sent by later requests. The
    // lock callbacks are needed because handles are attached on calling threads but run on the
    // network thread.
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &HttpService::lock_share);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &HttpService::unlock_share);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    m_multi = curl_multi_init();
    // Started last, because the loop uses the multi handle and the other members at once.
    m_network = std::thread([this] { run_network(); });
}

// The network thread is joined before anything is torn down, since it uses the maps and the
// libcurl handles without expecting them to vanish. The multi and share handles go last because
// transfers are attached to them.
HttpService::~HttpService() {
    m_stopping = true;
    // Without the wakeup the join could wait for the current poll to time out.
    curl_multi_wakeup(m_multi);
    m_network.join();
    m_network_tasks.clear();
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
        m_bodies.clear();
        m_canceled_ids.clear();
    }
    curl_multi_cleanup(m_multi);
    curl_share_cleanup(m_share);
}

std::vector<std::string> HttpService::operations() const {
    return {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"};
}

void HttpService::call(const std::string& operation, nlohmann::json args, BridgeCallback done) {
    if (operation == "fetch") {
        done(fetch(args));
        return;
    }
    // Every operation except fetch names an existing request or body through "rid".
    const std::optional<std::uint64_t> id = id_arg(args, "rid");
    if (!id) {
        done(BridgeResult::failure("missing request id"));
    } else if (operation == "fetch_send" || operation == "fetch_read_body") {
        wait_for(operation == "fetch_read_body", *id, std::move(done));
    } else {
        // Reached for both cancel operations; the bridge routes only names listed in operations().
        done(cancel(*id, operation == "fetch_cancel_body"));
    }
}

// Starts the request and returns its id at once, without waiting for a response. The scheme alone
// decides the path: data URLs are decoded in place, http and https go to the network, and anything
// else fails.
BridgeResult HttpService::fetch(const nlohmann::json& args) {
    HttpRequestParse parsed = parse_http_request(args);
    if (!parsed.request_spec) return BridgeResult::failure(parsed.error);
    const std::string scheme = url_scheme(parsed.request_spec->url);
    if (scheme == "data") return start_data_url(*parsed.request_spec);
    if (scheme == "http" || scheme == "https") return start_network_request(std::move(*parsed.request_spec));
    if (scheme.empty()) return BridgeResult::failure("invalid url " + parsed.request_spec->url);
    return BridgeResult::failure("scheme " + scheme + " not supported");
}

// Builds a transfer that is already finished, so the page uses the same send and read calls as for
// a network response. It has no easy handle, and discard_transfer later returns early for it.
BridgeResult HttpService::start_data_url(const HttpRequestSpec& request_spec) {
    DataUrlContent content = decode_data_url(request_spec.url);
    if (!content.ok) return BridgeResult::failure(content.error);
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->head = {200, "OK", request_spec.url, {{"content-type", content.mime_type}}};
    transfer->head_complete = true;
    transfer->body = std::move(content.bytes);
    transfer->finished = true;
    transfer->waiting_since = m_clock();
    std::lock_guard lock(m_mutex);
    // Request ids and body ids come from this one counter under m_mutex, so a number never stands
    // for both.
    transfer->request_id = m_next_id++;
    m_requests[transfer->request_id] = transfer;
    return BridgeResult::success(transfer->request_id);
}

BridgeResult HttpService::start_network_request(HttpRequestSpec request_spec) {
    std::optional<ParsedUrl> url = parse_http_url(request_spec.url);
    if (!url || !m_scope.admits(*url)) {
        host_log(kLogTarget, LogLevel::Warn, "refused url outside the allow-list: " + request_spec.url);
        return not_in_scope(request_spec.url);
    }
    auto transfer = std::make_shared<HttpTransfer>();
    // The static libcurl callbacks receive only the transfer and find the service through this
    // pointer.
    transfer->owner = this;
    transfer->url = std::move(url->handle);
    transfer->redirects_left = request_spec.max_redirections.value_or(kDefaultMaxRedirections);
    transfer->request = std::move(request_spec);
    // Configured before it is entered in the map, so no other call can reach a half-built
    // transfer.
    if (!configure(*transfer)) return BridgeResult::failure("failed to build the request for " + transfer->request.url);
    {
        std::lock_guard lock(m_mutex);
        transfer->request_id = m_next_id++;
        m_requests[transfer->request_id] = transfer;
    }
    // The request is read for logging before the start task is queued; after that the network
    // thread may replace it on a redirect.
    const HttpRequestSpec& sent = transfer->request;
    host_log(kLogTarget, LogLevel::Info,
             "request " + std::to_string(transfer->request_id) + ": " + sent.method + " " + sent.url + " body " +
                 loggable_body(sent.body.size()));
    for (const auto& [name, value] : sent.headers) {
        host_log(kLogTarget, LogLevel::Trace, "  " + name + ": " + loggable_header_value(name, value));
    }
    // m_active and the multi handle are touched only on the network thread, so the start is
    // queued. If the page cancels first, the flag stops the start, and the discard task queued by
    // cancel frees the handle.
    post_network([this, transfer] {
        {
            std::lock_guard lock(m_mutex);
            if (transfer->canceled) return;
        }
        m_active[transfer->easy] = transfer;
        curl_multi_add_handle(m_multi, transfer->easy);
    });
    return BridgeResult::success(transfer->request_id);
}

// Sets the options that stay the same for every hop; what changes on a redirect is left to
// apply_request. Returns false only when no easy handle could be created.
bool HttpService::configure(HttpTransfer& transfer) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return false;
    transfer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by follow_redirect instead, because each target must pass the scope
    // check before it is contacted.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_buffer);
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    // Only the first handle names the jar file to read. The others pass "", which switches the
    // cookie engine on without reading a file, since the cookies are shared anyway.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, m_cookie_jar_loaded.exchange(true) ? "" : m_cookie_jar.c_str());
    curl_easy_setopt(easy, CURLOPT_COOKIEJAR, m_cookie_jar.c_str());
    if (transfer.request.connect_timeout_ms) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, *transfer.request.connect_timeout_ms);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpService::on_header);
    // libcurl keeps this raw pointer, so the transfer must outlive its easy handle.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpService::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    apply_request(transfer);
    return true;
}

// URL, method, headers and body of the current hop.
void HttpService::apply_request(HttpTransfer& transfer) {
    CURL* easy = transfer.easy;
    const HttpRequestSpec& request_spec = transfer.request;
    if (transfer.header_list != nullptr) curl_slist_free_all(std::exchange(transfer.header_list, nullptr));
    for (const auto& [name, value] : request_spec.headers) {
        // "Name;" is libcurl's form for a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer.header_list = curl_slist_append(transfer.header_list, line.c_str());
    }
    // "Name:" with nothing after it removes a header libcurl would add. Without it, a large upload
    // could stall while waiting for a "100 Continue" answer.
    if (!has_header(request_spec.headers, "expect")) transfer.header_list = curl_slist_append(transfer.header_list, "Expect:");
    // These three methods send a body even when it is empty, so the server still sees a length of
    // 0.
    const bool sends_body = !request_spec.body.empty() || request_spec.method == "POST" || request_spec.method == "PUT" || request_spec.method == "PATCH";
    if (sends_body && !has_header(request_spec.headers, "content-type")) {
        // Suppresses the form content type that libcurl otherwise adds to posted data.
        transfer.header_list = curl_slist_append(transfer.header_list, "Content-Type:");
    }
    // libcurl uses the URL handle without copying it, so the transfer keeps it until the hop is
    // over.
    curl_easy_setopt(easy, CURLOPT_CURLU, transfer.url.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.header_list);
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    // Clears the method name of the previous hop; otherwise a POST redirected to GET would still
    // be sent as POST.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    if (request_spec.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request_spec.method == "GET" && !sends_body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_spec.method.c_str());
        if (sends_body) {
            // The size is given explicitly because the body may contain zero bytes. libcurl does
            // not copy the data, so the request's body must stay unchanged while the hop runs.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_spec.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_spec.body.data());
        }
    }
}

// Prepares the next hop on the same easy handle and returns an empty text, or returns the error
// that ends the transfer. finish_transfer calls it after taking the handle out of the multi handle
// and adds it back on success.
std::string HttpService::follow_redirect(HttpTransfer& transfer) {
    char* location = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr) return "error sending request: redirect without a usable location";
    // Copied because the string belongs to the easy handle.
    const std::string target(location);
    // With a limit of 2, two redirects are followed and the third ends here.
    if (transfer.redirects_left <= 0) return "error sending request: too many redirects";
    std::optional<ParsedUrl> next = parse_http_url(target);
    if (!next || !m_scope.admits(*next)) {
        host_log(kLogTarget, LogLevel::Warn, "refused a redirect outside the allow-list: " + target);
        return not_in_scope(target).error;
    }
    const std::optional<ParsedUrl> current = parse_http_url(transfer.request.url);
    const bool same_origin = current && origin_of(*current) == origin_of(*next);
    // The origins are compared before this line replaces the request, as the current URL is read
    // from it.
    transfer.request = redirected_request(transfer.request, transfer.redirect_status, target, same_origin);
    transfer.url = std::move(next->handle);
    // Cleared so that the next response is judged afresh; otherwise on_body would go on throwing
    // its body away.
    transfer.redirect_status = 0;
    --transfer.redirects_left;
    apply_request(transfer);
    return {};
}

void HttpService::wait_for(bool body, std::uint64_t id, BridgeCallback done) {
    // Picks the callback slot, so that one function serves both fetch_send and fetch_read_body.
    BridgeCallback HttpTransfer::*const slot = body ? &HttpTransfer::waiting_read : &HttpTransfer::waiting_send;
    std::vector<Reply> replies;
    {
        std::lock_guard lock(m_mutex);
        auto& ids = body ? m_bodies : m_requests;
        const auto found = ids.find(id);
        // Checked before the map because a canceled id is no longer in it. Erasing the entry means
        // the cancellation is reported once; a second call gets "invalid request id".
        if (m_canceled_ids.erase(id) > 0) {
            replies.push_back([done] { done(canceled()); });
        } else if (found == ids.end() || (*found->second).*slot) {
            replies.push_back([done, id] { done(unknown_id(id)); });
        } else {
            const TransferPtr transfer = found->second;
            (*transfer).*slot = std::move(done);
            // The answer may already be there, in which case settle produces the reply right away.
            settle(transfer, replies);
        }
    }
    // Callbacks run after the lock is released, here and elsewhere, so they may call back into the
    // service.
    for (Reply& reply : replies) reply();
}

BridgeResult HttpService::cancel(std::uint64_t id, bool body) {
    TransferPtr transfer;
    std::vector<Reply> replies;
    {
        std::lock_guard lock(m_mutex);
        auto& ids = body ? m_bodies : m_requests;
        const auto found = ids.find(id);
        if (found == ids.end()) return unknown_id(id);
        transfer = found->second;
        // Stops a start task that has not run yet and makes on_body abort a running transfer.
        transfer->canceled = true;
        transfer->finished = true;
        for (BridgeCallback* waiting : {&transfer->waiting_send, &transfer->waiting_read}) {
            if (*waiting) replies.push_back([done = std::exchange(*waiting, nullptr)] { done(canceled()); });
        }
        // Nobody was waiting, so a fetch_send may still follow; the note lets wait_for answer
        // "Request canceled" instead of reporting an unknown id.
        if (!body && replies.empty()) m_canceled_ids[id] = m_clock();
        forget(*transfer);
    }
    host_log(kLogTarget, LogLevel::Info, "request " + std::to_string(transfer->request_id) + " canceled");
    // The handle may be in use inside libcurl at this moment, so only the network thread frees it.
    post_network([this, transfer] { discard_transfer(transfer); });
    for (Reply& reply : replies) reply();
    return BridgeResult::success();
}

// Answers whatever waiting calls the transfer's current state allows, and is called after each
// change to that state. The caller holds m_mutex and runs the replies later. The pointer is taken
// by value because the maps may drop their last reference in here.
void HttpService::settle(TransferPtr transfer, std::vector<Reply>& replies) {
    HttpTransfer& t = *transfer;
    if (t.waiting_send && (t.head_complete || t.finished)) {
        BridgeResult result = BridgeResult::failure(t.error.empty() ? "no response received" : t.error);
        // A transfer that fails after its head arrived still delivers the head; take_chunk reports
        // the error once the buffered bytes are read.
        if (t.head_complete) {
            t.body_id = m_next_id++;
            m_bodies[t.body_id] = transfer;
            result = BridgeResult::success(head_json(t.head, t.body_id));
        }
        // From here on the transfer is reachable only through its body id, or not at all when
        // there was no head.
        m_requests.erase(t.request_id);
        t.waiting_since = m_clock();
        replies.push_back([done = std::exchange(t.waiting_send, nullptr), result] { done(result); });
    }
    if (t.waiting_read && (!t.body.empty() || t.finished)) {
        BridgeResult result = take_chunk(t);
        t.waiting_since = m_clock();
        replies.push_back([done = std::exchange(t.waiting_read, nullptr), result] { done(result); });
    }
    // Nobody reads a body that cannot exist: its id ends with the transfer.
    if (t.body_id != 0 && t.finished && t.body.empty() && t.error.empty() && is_null_body_status(t.head.status)) {
        forget(t);
    }
}

// The last byte of each answer is a flag: 0 after data, and a lone 1 at the end. A body "abc" is
// read as {a, b, c, 0} and then {1}. settle calls this only when there is data or the transfer has
// finished, so an empty buffer means the end.
BridgeResult HttpService::take_chunk(HttpTransfer& transfer) {
    if (transfer.body.empty()) {
        forget(transfer);
        if (!transfer.error.empty()) return BridgeResult::failure(transfer.error);
        return BridgeResult::success(nlohmann::json::binary_t(std::vector<std::uint8_t>{1}));
    }
    const std::size_t size = std::min(transfer.body.size(), kMaxChunkBytes);
    std::vector<std::uint8_t> chunk(transfer.body.begin(), transfer.body.begin() + static_cast<std::ptrdiff_t>(size));
    chunk.push_back(0);
    transfer.body.erase(0, size);
    // Resumes once less than one chunk is left, so libcurl can refill the buffer before the page
    // runs dry.
    if (transfer.paused && transfer.body.size() < kMaxChunkBytes) {
        transfer.paused = false;
        const TransferPtr owner = m_bodies[transfer.body_id];
        // Queued rather than called here because curl_easy_pause may run on_body at once, and that
        // takes m_mutex, which is held now. The handle may be gone by the time the task runs.
        post_network([owner] {
            if (owner->easy != nullptr) curl_easy_pause(owner->easy, CURLPAUSE_CONT);
        });
    }
    return BridgeResult::success(nlohmann::json::binary_t(std::move(chunk)));
}

// Removes the ids but frees no handle. The caller holds m_mutex and its own reference, since the
// maps may have had the last one.
void HttpService::forget(const HttpTransfer& transfer) {
    m_requests.erase(transfer.request_id);
    if (transfer.body_id != 0) m_bodies.erase(transfer.body_id);
}

HttpService::Holdings HttpService::holdings() const {
    std::lock_guard lock(m_mutex);
    Holdings holdings{m_requests.size() + m_bodies.size() + m_canceled_ids.size(), 0, 0};
    for (const auto* ids : {&m_requests, &m_bodies}) {
        for (const auto& [id, transfer] : *ids) {
            holdings.buffered_bytes += transfer->body.size();
            if (!transfer->finished) ++holdings.unfinished;
        }
    }
    return holdings;
}

// A response waits for the page from its arrival (or its failure) and again after every answer; a
// transfer with a call waiting on it, or still waiting for its response head, is never released.
void HttpService::release_unread(std::chrono::steady_clock::time_point now, std::vector<TransferPtr>& released) {
    // Notes about canceled ids expire after the same limit, so ids the page never asks about again
    // do not pile up.
    std::erase_if(m_canceled_ids, [&](const auto& entry) { return now - entry.second >= m_unread_limit; });
    for (auto* ids : {&m_requests, &m_bodies}) {
        for (const auto& [id, transfer] : *ids) {
            const HttpTransfer& t = *transfer;
            const bool arrived = t.head_complete || t.finished;
            if (!arrived || t.waiting_send || t.waiting_read || now - t.waiting_since < m_unread_limit) continue;
            released.push_back(transfer);
        }
    }
    // A second pass, because forget erases from the maps that the first loop walks through. The
    // list must be empty on entry, as everything in it is canceled here.
    for (const TransferPtr& transfer : released) {
        transfer->canceled = true;
        transfer->finished = true;
        transfer->body.clear();
        transfer->body.shrink_to_fit();
        // Noted under the id the page holds at this point, so a late call is told that the request
        // was canceled.
        m_canceled_ids[transfer->body_id != 0 ? transfer->body_id : transfer->request_id] = now;
        forget(*transfer);
    }
}

// On the network thread: at most once a second, or twice per limit when the limit is shorter.
void HttpService::sweep_unread() {
    const auto now = m_clock();
    // A limit of 300 ms allows a sweep every 150 ms; a limit of a minute allows one each second.
    if (now - m_last_sweep < std::min<std::chrono::steady_clock::duration>(kMaxSweepInterval, m_unread_limit / 2)) return;
    m_last_sweep = now;
    std::vector<TransferPtr> released;
    {
        std::lock_guard lock(m_mutex);
        release_unread(now, released);
    }
    for (const TransferPtr& transfer : released) {
        host_log(kLogTarget, LogLevel::Info, "request " + std::to_string(transfer->request_id) + ": unread response released");
        // Called directly, not queued, as this already runs on the network thread; the lock is
        // released first because discard_transfer takes it.
        discard_transfer(transfer);
    }
}

void HttpService::post_network(std::function<void()> task) {
    {
        std::lock_guard lock(m_task_mutex);
        m_network_tasks.push_back(std::move(task));
    }
    // Ends the current poll, so the task runs now and not at the next timeout.
    curl_multi_wakeup(m_multi);
}

// Each round runs the queued tasks, releases unread responses, lets libcurl move data, collects
// finished transfers and then sleeps until something happens.
void HttpService::run_network() {
    while (!m_stopping) {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(m_task_mutex);
            // The queue is swapped out so that tasks run without m_task_mutex and can queue
            // further work.
            tasks.swap(m_network_tasks);
        }
        for (auto& task : tasks) task();
        sweep_unread();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            // Both fields are passed by value because removing the handle invalidates the message.
            if (message->msg == CURLMSG_DONE) finish_transfer(message->easy_handle, message->data.result);
        }
        // A limit of 300 ms gives a 150 ms wait, so sweeps come on time; the minimum of 1 keeps a
        // tiny limit from turning the loop into a busy one.
        const auto poll_ms = std::min<long long>(kPollTimeoutMs, std::max<long long>(1, m_unread_limit.count() / 2));
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(poll_ms), nullptr);
    }
    while (!m_active.empty()) discard_transfer(m_active.begin()->second);
}

// Ends one hop. A redirect goes back into the multi handle under the same m_active entry, so the
// page notices nothing; otherwise the outcome is recorded and waiting calls are answered.
void HttpService::finish_transfer(CURL* easy, CURLcode code) {
    const auto found = m_active.find(easy);
    if (found == m_active.end()) return;
    const TransferPtr transfer = found->second;
    curl_multi_remove_handle(m_multi, easy);
    std::string redirect_error;
    if (code == CURLE_OK && transfer->redirect_status != 0) {
        redirect_error = follow_redirect(*transfer);
        if (redirect_error.empty()) {
            curl_multi_add_handle(m_multi, easy);
            return;
        }
    }
    m_active.erase(found);
    std::vector<Reply> replies;
    {
        std::lock_guard lock(m_mutex);
        HttpTransfer& t = *transfer;
        t.finished = true;
        t.waiting_since = m_clock();
        if (!redirect_error.empty()) {
            t.error = std::move(redirect_error);
        } else if (code != CURLE_OK) {
            // libcurl may leave the error buffer empty, so the general text for the code stands
            // in.
            t.error = "error sending request: " + std::string(t.error_buffer[0] ? t.error_buffer : curl_easy_strerror(code));
        }
        host_log(kLogTarget, t.error.empty() ? LogLevel::Info : LogLevel::Warn,
                 "request " + std::to_string(t.request_id) + " ended: " +
                     (t.error.empty() ? std::to_string(t.head.status) : t.error));
        // Cleared under the lock before the handle is freed below, so a queued discard or resume
        // task finds nothing to act on.
        t.easy = nullptr;
        settle(transfer, replies);
    }
    curl_easy_cleanup(easy);  // also writes the cookie jar
    for (Reply& reply : replies) reply();
}

// Frees the handle of a canceled or released transfer on the network thread. Taking the pointer
// out under the lock makes a second call harmless.
void HttpService::discard_transfer(const TransferPtr& transfer) {
    CURL* easy = nullptr;
    {
        std::lock_guard lock(m_mutex);
        easy = std::exchange(transfer->easy, nullptr);
    }
    if (easy == nullptr) return;
    // A transfer canceled before its start task ran is not in m_active and was never added to the
    // multi handle.
    if (m_active.erase(easy) > 0) curl_multi_remove_handle(m_multi, easy);
    curl_easy_cleanup(easy);
}

// libcurl calls this once per header line, and again for each response block: interim answers,
// redirects and the final one. Lines are collected until the blank line that closes the block,
// where it is decided whether this is the head the page should see.
std::size_t HttpService::on_header(char* data, std::size_t size, std::size_t count, void* pointer) {
    auto& transfer = *static_cast<HttpTransfer*>(pointer);
    HttpService& service = *transfer.owner;
    const std::string_view line(data, size * count);
    std::vector<Reply> replies;
    {
        std::lock_guard lock(service.m_mutex);
        if (line.substr(0, 5) == "HTTP/") {
            // "HTTP/1.1 200 OK": a new block starts; the reason text follows the status code.
            transfer.block_headers.clear();
            const std::size_t code_start = line.find(' ');
            // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, and the rest is
            // the reason. HTTP/2 sends none, so the text stays empty and reason_phrase fills in.
            const std::size_t reason_start =
                code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
            transfer.block_status_text =
                reason_start == std::string_view::npos ? "" : std::string(trim(line.substr(reason_start + 1)));
        } else if (trim(line).empty()) {
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            // With a limit of 0, or without a Location header, a redirect status is treated as an
            // ordinary response and goes to the page.
            const bool followed = transfer.request.max_redirections.value_or(kDefaultMaxRedirections) > 0 &&
                                  is_followed_redirect_status(status) && has_header(transfer.block_headers, "location");
            if (followed) transfer.redirect_status = status;
            // Interim 1xx blocks are passed over, and once the head is complete the blank line
            // after trailers cannot replace it.
            if (status >= 200 && !followed && !transfer.head_complete) {
                transfer.head.status = status;
                transfer.head.status_text =
                    transfer.block_status_text.empty() ? reason_phrase(status) : transfer.block_status_text;
                transfer.head.url = url_text(transfer.url.get());
                transfer.head.headers = std::move(transfer.block_headers);
                transfer.head_complete = true;
                transfer.waiting_since = service.m_clock();
                const auto owner = service.m_active.find(transfer.easy);
                if (owner != service.m_active.end()) service.settle(owner->second, replies);
            }
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Splits at the first colon only, so a value such as a URL keeps its own colons.
            transfer.block_headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
    }
    for (Reply& reply : replies) reply();
    return size * count;
}

std::size_t HttpService::on_body(char* data, std::size_t size, std::size_t count, void* pointer) {
    auto& transfer = *static_cast<HttpTransfer*>(pointer);
    HttpService& service = *transfer.owner;
    std::vector<Reply> replies;
    {
        std::lock_guard lock(service.m_mutex);
        // Accepting fewer bytes than offered makes libcurl abort the transfer.
        if (transfer.canceled) return 0;
        if (transfer.redirect_status != 0) return size * count;  // the body of a redirect is not the page's
        // The limit is tested before appending, so the buffer can exceed it by one delivery.
        // Nothing is lost by pausing: libcurl offers the same data again after take_chunk resumes
        // the transfer.
        if (transfer.body.size() >= kPauseThresholdBytes) {
            transfer.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        transfer.body.append(data, size * count);
        const auto owner = service.m_active.find(transfer.easy);
        if (owner != service.m_active.end()) service.settle(owner->second, replies);
    }
    for (Reply& reply : replies) reply();
    return size * count;
}

// There is one lock for each kind of shared data, chosen by libcurl's index. The access mode is
// ignored, so readers exclude each other too.
void HttpService::lock_share(CURL*, curl_lock_data data, curl_lock_access, void* service) {
    static_cast<HttpService*>(service)->m_share_locks[data].lock();
}

void HttpService::unlock_share(CURL*, curl_lock_data data, void* service) {
    static_cast<HttpService*>(service)->m_share_locks[data].unlock();
}

}  // namespace halvex
