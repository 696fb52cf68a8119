// Feeds arbitrary bytes to the header-block check. A complete block must end in the empty line within
// the limit, and a block is never both chunked and of a stated length.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/header_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t limit = 1024;
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    halvex::HeaderBlockVerdict verdict = halvex::inspect_header_block(received, limit);
    using Kind = halvex::HeaderBlockVerdict::Kind;
    switch (verdict.kind) {
        case Kind::complete:
            if (verdict.length < 4 || verdict.length > limit || verdict.length > size) std::abort();
            if (received.substr(verdict.length - 4, 4) != "\r\n\r\n") std::abort();
            if (received.substr(0, verdict.length - 2).find("\r\n\r\n") != std::string_view::npos) std::abort();
            if (verdict.chunked && verdict.content_length) std::abort();
            break;
        case Kind::incomplete:
            if (size > limit || received.find("\r\n\r\n") != std::string_view::npos) std::abort();
            break;
        case Kind::too_large:
            if (received.find("\r\n\r\n") != std::string_view::npos && received.find("\r\n\r\n") + 4 <= limit) std::abort();
            break;
        case Kind::bad_framing:
            if (*verdict.reason == '\0') std::abort();
            break;
    }
    return 0;
}
