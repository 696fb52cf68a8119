#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvex {

// What the bytes received so far say about a request's header block (request line and headers up to
// the empty line), checked before the HTTP library parses anything.
struct HeaderBlockVerdict {
    enum class Kind {
        incomplete,  // no empty line yet, still within the size limit
        complete,    // `length` bytes hold the block; the request may be parsed
        too_large,   // more than the limit without an empty line: 431
        bad_framing  // the body's length cannot be told without doubt: 400
    };
    Kind kind = Kind::incomplete;
    std::size_t length = 0;                      // bytes of the block, the empty line included
    std::optional<std::size_t> content_length;   // the body's declared length, when it has one
    bool chunked = false;                        // the body is sent in chunks
    bool expects_continue = false;               // "Expect: 100-continue": the client waits before sending the body
    const char* reason = "";                     // why the framing was refused
};

// Looks for the end of the header block in `received` and, once found, checks the body framing: at
// most one Content-Length, made of digits only; a Transfer-Encoding only as "chunked" and never
// together with a Content-Length. These are the cases where two readers of the same bytes could
// disagree on where a request ends.
HeaderBlockVerdict inspect_header_block(std::string_view received, std::size_t limit);

}  // namespace halvex
