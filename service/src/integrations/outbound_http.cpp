/*
 * Sends one HTTP request through libcurl and turns the outcome into a reply or a readable error.
 * `send` checks the URL, scheme, remaining time and header values before anything goes out, then
 * runs a fresh curl handle whose callbacks check each address and gather the body. The callbacks
 * report through one Transfer on `send`'s stack, and `failure_text` reads its flags to tell a
 * refusal made here from a network failure. URLs are taken apart with libcurl's own parser, the
 * library that also makes the transfer.
 */
#include "integrations/outbound_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "integrations/address_policy.h"

namespace halvex {

namespace {

// curl_global_init must run before the first handle is made and is not thread-safe in every
// libcurl build, so one `send` runs it while concurrent ones wait.
void initialise_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme, host, port, path;
};

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// An absent part, such as a port the URL does not give, comes back empty. libcurl allocates the
// text, so it is copied and then released with curl_free.
std::string url_part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
    std::string text = value;
    curl_free(value);
    return text;
}

std::optional<UrlParts> parse_url(const std::string& text) {
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts parts{url_part(url.get(), CURLUPART_SCHEME), url_part(url.get(), CURLUPART_HOST), url_part(url.get(), CURLUPART_PORT),
                   url_part(url.get(), CURLUPART_PATH)};
    // libcurl gives an IPv6 host in its brackets; they are taken off here for the checks and
    // messages, and `url_without_secrets` puts them back.
    if (parts.host.size() > 2 && parts.host.front() == '[') parts.host = parts.host.substr(1, parts.host.size() - 2);
    return parts;
}

// The state one transfer's callbacks share.
struct Transfer {
    const IntegrationSettings* settings = nullptr;
    bool plain_http = false;  // unencrypted: only to this machine
    std::string body;
    bool too_large = false;
    bool address_refused = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->settings->max_response_bytes) {
        transfer->too_large = true;
        return 0;  // aborts the transfer
    }
    // Room for the largest response at once: address space only until written, and the body is never
    // copied while it grows.
    if (transfer->body.capacity() < transfer->settings->max_response_bytes) transfer->body.reserve(transfer->settings->max_response_bytes);
    transfer->body.append(data, bytes);
    return bytes;
}

// libcurl calls this with the resolved address it is about to connect to, so the decision rests on
// where the name really leads. Over plain http the address must also be loopback, whatever the
// host is called.
curl_socket_t open_checked_socket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!address_allowed(&address->addr, transfer->settings->allow_loopback) ||
        (transfer->plain_http && !is_loopback_address(&address->addr))) {
        transfer->address_refused = true;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// "8 MiB", or "64 KiB" below a mebibyte.
std::string size_text(std::size_t bytes) {
    return bytes >= 1024 * 1024 ? std::to_string(bytes / (1024 * 1024)) + " MiB" : std::to_string(bytes / 1024) + " KiB";
}

std::string out_of_time(const IntegrationSettings& settings) {
    return "The integration's calls did not finish within " + std::to_string(settings.request_timeout.count()) + " seconds in all.";
}

// The flags are read before the code, because libcurl reports a refused socket or an aborted write
// with a general code that would hide the cause.
std::string failure_text(CURLcode code, const Transfer& transfer, const UrlParts& url, const IntegrationSettings& settings, bool cut_short) {
    const std::string& host = url.host;
    if (transfer.address_refused && transfer.plain_http)
        return "Only https addresses (or http on this machine) can be fetched: " + host + ".";
    if (transfer.address_refused)
        return host + " resolves to an address this service may not reach (private, loopback or reserved).";
    if (transfer.too_large) return "The response of " + host + " is larger than " + size_text(settings.max_response_bytes) + ".";
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            if (cut_short) return out_of_time(settings);
            return host + " did not answer within " + std::to_string(settings.timeout.count()) + " seconds.";
        case CURLE_COULDNT_RESOLVE_HOST: return "The host " + host + " could not be found.";
        case CURLE_COULDNT_CONNECT: return "Could not connect to " + host + ".";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return "The TLS certificate of " + host + " could not be verified.";
        case CURLE_SSL_CONNECT_ERROR: return "The secure connection to " + host + " failed.";
        case CURLE_UNSUPPORTED_PROTOCOL: return "The URL of " + host + " uses a protocol this service does not fetch.";
        default: return "The request to " + host + " failed (" + curl_easy_strerror(code) + ").";
    }
}

}  // namespace

std::string url_without_secrets(const std::string& url) {
    auto parts = parse_url(url);
    if (!parts || parts->host.empty()) return "the configured URL";
    std::string host = parts->host.find(':') != std::string::npos ? "[" + parts->host + "]" : parts->host;
    return parts->scheme + "://" + host + (parts->port.empty() ? "" : ":" + parts->port) + parts->path;
}

Result<OutboundReply> OutboundHttp::send(const OutboundRequest& request) const {
    initialise_curl();
    auto url = parse_url(request.url);
    if (!url || url->host.empty()) return bad_request("The URL is not a valid http or https address.");
    if (!scheme_allowed(url->scheme, url->host, m_settings.allow_loopback))
        return bad_request(m_settings.allow_loopback ? "Only https addresses (or http on this machine) can be fetched: " + url->host + "."
                                                     : "Only https addresses can be fetched: " + url->host + ".");

    // The cast drops fractions of a millisecond, so less than 1 ms left becomes 0. That must end
    // here: libcurl takes a timeout of 0 as no limit of its own.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Error{502, "integration_unreachable", out_of_time(m_settings)};
    auto own_limit = std::chrono::milliseconds(m_settings.timeout);
    // With the defaults of 20 and 30 seconds, a call starting 18 seconds in has 12 left: it runs
    // under 12000 ms, and a timeout is put down to the request's limit, not the host.
    bool cut_short = left < own_limit;
    long time_limit = static_cast<long>(std::min(left, own_limit).count());

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return internal_error("The HTTP client could not start.");
    Transfer transfer;
    transfer.settings = &m_settings;
    transfer.plain_http = url->scheme == "http";
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        // A line break inside the value would end this header and start another one.
        if (value.find_first_of("\r\n") != std::string::npos) return bad_request("A header value for " + url->host + " contains a line break.");
        std::string line = name + ": " + value;
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (extended == nullptr) return internal_error("The HTTP client could not build the request.");
        // The extended list still begins with the old nodes, so ownership is let go first; reset
        // alone would free them. When the append fails, the old list still belongs to `headers`
        // and is freed on return.
        headers.release();
        headers.reset(extended);
    }
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary reply with its 3xx status, so no URL is fetched that
    // skipped the scheme check above.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Through a proxy, the socket check would see the proxy's address instead of the host's.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, time_limit);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, time_limit);
    // Stops early when the server declares a larger size; without a declared size, `collect_body`
    // notices the excess.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_settings.max_response_bytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "halvex-service");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (request.method == "POST") {
        // libcurl keeps only the pointer, so the body must stay in place until the transfer ends;
        // the explicit size lets it hold zero bytes. Setting the fields also makes the request a
        // POST, while any other method string goes out as GET.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_FILESIZE_EXCEEDED) transfer.too_large = true;
    if (code != CURLE_OK) return Error{502, "integration_unreachable", failure_text(code, transfer, *url, m_settings, cut_short)};
    // Any HTTP status counts as a reply once the transfer completes, 404 and 500 included; judging
    // it is left to the caller.
    OutboundReply reply;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(transfer.body);
    return reply;
}

}  // namespace halvex
