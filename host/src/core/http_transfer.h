#pragma once
// State of one request of the HTTP service, from "fetch" until its body is read or cancelled.

#include "bridge_types.h"
#include "http_request.h"
#include "parsed_url.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvex {

class HttpService;

struct HttpResponseHead {
    long status = 0;
    std::string status_text;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Guarded by the owning HttpService's mutex; the curl handle is touched only by its network thread
// once the transfer has started.
struct HttpTransfer {
    HttpService* owner = nullptr;
    std::uint64_t request_id = 0;
    std::uint64_t body_id = 0;  // assigned when "fetch_send" answers

    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    HttpRequestSpec request;  // of the current hop; libcurl reads its body in place
    CurlUrlHandle url;
    char error_buffer[CURL_ERROR_SIZE] = {};

    // Redirects are followed hop by hop, each target checked before it is connected to.
    long redirects_left = 0;
    long redirect_status = 0;  // of the response being skipped, 0 when none is

    // Response head being received; complete once the final (non-1xx, not followed) block ended.
    HttpResponseHead head;
    std::vector<std::pair<std::string, std::string>> block_headers;
    std::string block_status_text;
    bool head_complete = false;

    std::string body;           // received and not yet read
    bool paused = false;        // receiving paused until the page reads
    bool finished = false;      // no more body will arrive
    bool canceled = false;
    std::string error;          // why the transfer failed, if it did
    // Since when the response (or its end) has waited for the page; unread responses are released.
    std::chrono::steady_clock::time_point waiting_since;

    BridgeCallback waiting_send;
    BridgeCallback waiting_read;

    ~HttpTransfer();
};

// Canonical reason phrase of a status code, for responses that carry none (HTTP/2).
std::string reason_phrase(long status);

}  // namespace halvex
