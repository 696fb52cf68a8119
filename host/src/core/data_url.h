#pragma once
// Content of "data:" URLs (RFC 2397), answered by the HTTP service without the network.

#include <string>
#include <string_view>

namespace halvex {

struct DataUrlContent {
    bool ok = false;
    std::string mime_type;  // "text/plain;charset=US-ASCII" when the URL names none
    std::string bytes;
    std::string error;      // "failed to process data url" or "failed to decode data url into bytes"
};

DataUrlContent decode_data_url(std::string_view url);

}  // namespace halvex
