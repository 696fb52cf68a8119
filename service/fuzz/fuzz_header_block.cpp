// Feeds arbitrary bytes to the header-block check. A complete block must end in the empty line within
// the limit, and a block is never both chunked and of a stated length. The bytes after a complete
// block go to the body-framing check, read at once and in two parts: both readings agree, and a
// complete body lies within the bytes received.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/header_block.h"
#include "http/request_body.h"

namespace {

void check_body(std::string_view body, const halvex::HeaderBlockVerdict& headers) {
    constexpr std::size_t limit = 64;
    using Kind = halvex::BodyProgress::Kind;
    halvex::BodyProgress whole = halvex::inspect_body(body, headers, limit);
    halvex::BodyProgress first = halvex::inspect_body(body.substr(0, body.size() / 2), headers, limit);
    halvex::BodyProgress resumed = halvex::inspect_body(body, headers, limit, first);
    if (first.kind == Kind::incomplete && (resumed.kind != whole.kind || resumed.length != whole.length)) std::abort();
    if (whole.kind == Kind::complete) {
        if (whole.length > body.size()) std::abort();
        if (!headers.chunked && whole.length != headers.content_length.value_or(0)) std::abort();
        if (headers.chunked && body.substr(0, whole.length).substr(whole.length - 2) != "\r\n") std::abort();
    }
    if (whole.kind == Kind::bad_framing && *whole.reason == '\0') std::abort();
}

}  // namespace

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
            check_body(received.substr(verdict.length), verdict);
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
