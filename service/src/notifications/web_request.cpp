/*
 * Performs one blocking HTTP transfer with libcurl, and tells whether a URL's host is loopback.
 * The callbacks of web_request write into locals of that call: collect fills the Sink, and
 * open_loopback_socket vets the address of each connection when the URL is not https. Either one
 * stops its operation by returning a failure value and leaves a flag behind. The flags are read
 * before curl's own result code, so the reply names the specific reason.
 */
#include "notifications/web_request.h"

#include <curl/curl.h>

#include <memory>

#include "integrations/address_policy.h"

namespace halvex {

namespace {

constexpr std::size_t max_reply_bytes = 1 << 20;
constexpr long timeout_seconds = 15;

struct Sink {
    std::string body;
    bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    std::size_t bytes = size * count;
    // Returning less than was offered makes libcurl abort the transfer. With 1,048,000 bytes held,
    // a chunk of 576 still fits exactly, while one of 577 is dropped whole and sets overflow.
    if (sink->body.size() + bytes > max_reply_bytes) {
        sink->overflow = true;
        return 0;
    }
    sink->body.append(data, bytes);
    return bytes;
}

// Plain http carries the bot token in the clear: it may only reach this machine, whatever the name
// resolved to.
curl_socket_t open_loopback_socket(void* refused, curlsocktype, curl_sockaddr* address) {
    if (!is_loopback_address(&address->addr)) {
        *static_cast<bool*>(refused) = true;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

}  // namespace

WebReply web_request(const std::string& url, const std::string& json_body) {
    WebReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        reply.error = "cannot start an HTTP transfer";
        return reply;
    }
    Sink sink;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeout_seconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    bool refused = false;
    if (url.rfind("https://", 0) != 0) {
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_loopback_socket);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &refused);
    }
    if (!json_body.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps only the pointer, so json_body must stay alive until the transfer ends;
        // setting this option also turns the request into a POST.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, json_body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(json_body.size()));
    }
    CURLcode code = curl_easy_perform(handle);
    curl_slist_free_all(headers);
    if (sink.overflow) {
        reply.error = "the answer was larger than 1 MiB";
        return reply;
    }
    if (refused) {
        reply.error = "plain http may only reach this machine";
        return reply;
    }
    if (code != CURLE_OK) {
        reply.error = curl_easy_strerror(code);
        return reply;
    }
    // An HTTP error such as 404 arrives here too, because only transfer failures change the result
    // code; callers have to look at status.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(sink.body);
    return reply;
}

bool is_loopback_url(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // Without flags libcurl refuses a URL that has no scheme, so "localhost/x" gives false.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    std::string name = host;
    curl_free(host);
    return is_loopback_host(name);
}

}  // namespace halvex
