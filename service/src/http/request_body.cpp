/*
 * Tells from the bytes after the header block whether a body is whole, too large or misframed. A
 * declared length needs only comparisons; a chunked body is walked chunk by chunk. An unfinished
 * walk returns the offset and data count of its whole chunks, and passing that answer back in
 * resumes there instead of at the start.
 */
#include "http/request_body.h"

namespace halvex {

namespace {

// Longest chunk-size line read: the size in hexadecimal and any chunk extensions.
constexpr std::size_t max_chunk_line = 1024;

BodyProgress progress(BodyProgress::Kind kind, std::size_t length = 0, const char* reason = "") {
    return BodyProgress{kind, length, 0, reason};
}

BodyProgress waiting(std::size_t whole_chunks, std::size_t content) {
    return BodyProgress{BodyProgress::Kind::incomplete, whole_chunks, content, ""};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Walks the chunks: size line, data, CRLF, ... up to the zero-size chunk and the trailer's empty line.
BodyProgress inspect_chunked(std::string_view body, std::size_t limit, std::size_t at, std::size_t content) {
    for (;;) {
        std::size_t line_end = body.find("\r\n", at);
        if (line_end == std::string_view::npos)
            return body.size() - at > max_chunk_line ? progress(BodyProgress::Kind::bad_framing, 0, "A chunk size line is too long.")
                                                     : waiting(at, content);
        if (line_end - at > max_chunk_line) return progress(BodyProgress::Kind::bad_framing, 0, "A chunk size line is too long.");
        std::size_t chunk_start = at;
        std::size_t size = 0;
        std::size_t digits = 0;
        for (std::size_t index = at; index < line_end && hex_digit(body[index]) >= 0; ++index, ++digits) {
            // Fifteen hex digits are at most 60 bits, so neither `size` nor the later at + size +
            // 2 can wrap in 64 bits. Leading zeros count as digits too.
            if (digits >= 15) return progress(BodyProgress::Kind::bad_framing, 0, "A chunk size is too large.");
            size = size * 16 + static_cast<std::size_t>(hex_digit(body[index]));
        }
        if (digits == 0) return progress(BodyProgress::Kind::bad_framing, 0, "A chunk size is not a hexadecimal number.");
        // A line that ends right after the digits is treated as if an extension followed, so "1a"
        // alone passes with size 26 while "1g" is refused.
        char after = at + digits < line_end ? body[at + digits] : ';';
        if (after != ';' && after != ' ' && after != '\t')
            return progress(BodyProgress::Kind::bad_framing, 0, "A chunk size is not a hexadecimal number.");
        at = line_end + 2;
        if (size == 0) {
            // Trailer fields, if any, end with an empty line.
            if (body.substr(at, 2) == "\r\n") return progress(BodyProgress::Kind::complete, at + 2);
            std::size_t trailer_end = body.find("\r\n\r\n", at);
            if (trailer_end == std::string_view::npos)
                return body.size() - at > max_chunk_line ? progress(BodyProgress::Kind::bad_framing, 0, "The chunk trailer is too long.")
                                                         : waiting(chunk_start, content);
            if (trailer_end - at > max_chunk_line) return progress(BodyProgress::Kind::bad_framing, 0, "The chunk trailer is too long.");
            return progress(BodyProgress::Kind::complete, trailer_end + 4);
        }
        // `content` never exceeds `limit`, so the subtraction cannot wrap. With a limit of 10 and
        // 6 bytes counted, a size of 5 is refused from its size line, before its data arrives.
        if (size > limit - content) return progress(BodyProgress::Kind::too_large);
        // The next call must reread this chunk's size line, since a partly received chunk is not
        // counted in `content`.
        if (body.size() < at + size + 2) return waiting(chunk_start, content);
        content += size;
        if (body.substr(at + size, 2) != "\r\n") return progress(BodyProgress::Kind::bad_framing, 0, "A chunk does not end where its size says.");
        // For "5", "hello", "0" and the empty line, `at` goes 0, 3, 10, 13, and the body is
        // complete at 15 bytes.
        at += size + 2;
    }
}

}  // namespace

BodyProgress inspect_body(std::string_view body, const HeaderBlockVerdict& headers, std::size_t limit, BodyProgress earlier) {
    if (headers.chunked) {
        // The default `earlier` starts the walk at 0. The checks keep the offset inside `body` and
        // the count within `limit`, which the walk's subtractions rely on.
        bool resumable = earlier.kind == BodyProgress::Kind::incomplete && earlier.length <= body.size() && earlier.content <= limit;
        return inspect_chunked(body, limit, resumable ? earlier.length : 0, resumable ? earlier.content : 0);
    }
    std::size_t declared = headers.content_length.value_or(0);
    if (declared > limit) return progress(BodyProgress::Kind::too_large);
    if (body.size() < declared) return progress(BodyProgress::Kind::incomplete);
    return progress(BodyProgress::Kind::complete, declared);
}

}  // namespace halvex
