#pragma once

#include <cstddef>
#include <string_view>

#include "http/header_block.h"

namespace halvex {

// How much of a request's body has arrived, judged from the bytes after its header block, so that
// the body can be collected while the request waits for no worker.
struct BodyProgress {
    enum class Kind {
        incomplete,  // more bytes are needed
        complete,    // `length` bytes after the header block hold the whole body (chunk framing included)
        too_large,   // the body is, or is declared to be, larger than the limit: 413
        bad_framing  // a chunk's size line cannot be read: 400
    };
    Kind kind = Kind::incomplete;
    std::size_t length = 0;   // complete: the body's bytes; incomplete chunked: bytes of the chunks already whole
    std::size_t content = 0;  // incomplete chunked: the data those whole chunks carry
    const char* reason = "";
};

// `body` is what arrived after the header block so far; `limit` bounds the body's content (for a
// chunked body, the chunks' data together). `earlier` is the previous answer for a shorter prefix of
// the same body: chunks already walked are not walked again, so many tiny chunks cost linear time.
BodyProgress inspect_body(std::string_view body, const HeaderBlockVerdict& headers, std::size_t limit, BodyProgress earlier = {});

}  // namespace halvex
