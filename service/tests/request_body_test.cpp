/*
 * Checks how inspect_body judges the bytes received so far for a request body: complete,
 * incomplete, too large or badly framed. Two helpers build the header verdicts directly, one with
 * a stated length and one for chunked transfer, so no header text is parsed. A table of cases
 * covers single looks, and a second test feeds a chunked body bit by bit, handing each result to
 * the next call.
 */
#include <gtest/gtest.h>

#include "http/request_body.h"

namespace halvex {

namespace {

HeaderBlockVerdict with_length(std::size_t length) {
    HeaderBlockVerdict headers;
    headers.kind = HeaderBlockVerdict::Kind::complete;
    headers.content_length = length;
    return headers;
}

HeaderBlockVerdict chunked() {
    HeaderBlockVerdict headers;
    headers.kind = HeaderBlockVerdict::Kind::complete;
    headers.chunked = true;
    return headers;
}

}  // namespace

TEST(RequestBody, TellsWhenABodyHasFullyArrivedOrCannotBeAccepted) {
    using Kind = BodyProgress::Kind;
    // The limit counts content, not framing: ten bytes in one chunk take 20 bytes on the wire and
    // still pass. Two chunks of nine make 18 and are refused at the second size line, before its
    // data arrives.
    constexpr std::size_t limit = 16;
    struct Case {
        std::string name;
        HeaderBlockVerdict headers;
        std::string received;
        Kind kind;
        // Bytes the whole body takes up, with chunk sizes, line ends and trailers but without what
        // follows. "2\r\n{}\r\n0\r\n\r\n" is 3 + 4 + 3 + 2 = 12.
        std::size_t length;
    } cases[] = {
        {"no body", HeaderBlockVerdict{}, "", Kind::complete, 0},
        {"stated length, partly there", with_length(4), "{}", Kind::incomplete, 0},
        {"stated length, there with the next request", with_length(2), "{}GET / HTTP/1.1", Kind::complete, 2},
        {"stated length at the limit", with_length(16), std::string(16, 'x'), Kind::complete, 16},
        {"stated length over the limit, nothing sent", with_length(17), "", Kind::too_large, 0},
        {"chunks, complete", chunked(), "2\r\n{}\r\n0\r\n\r\n", Kind::complete, 12},
        {"chunks with extensions and a trailer", chunked(), "2;x=1\r\n{}\r\n0\r\nX-Sum: 1\r\n\r\nnext", Kind::complete, 26},
        {"chunks, upper-case size", chunked(), "A\r\n0123456789\r\n0\r\n\r\n", Kind::complete, 20},
        {"chunks, last chunk missing", chunked(), "2\r\n{}\r\n", Kind::incomplete, 0},
        {"chunks, trailer unfinished", chunked(), "0\r\nX-Sum: 1\r\n", Kind::incomplete, 0},
        {"chunks over the limit together", chunked(), "9\r\n012345678\r\n9\r\n", Kind::too_large, 0},
        {"chunk declared over the limit", chunked(), "FFFFFFFF\r\n", Kind::too_large, 0},
        {"chunk size not hexadecimal", chunked(), "zz\r\n", Kind::bad_framing, 0},
        {"chunk size with junk after it", chunked(), "2x\r\n{}\r\n", Kind::bad_framing, 0},
        {"chunk size of too many digits", chunked(), "0000000000000001\r\n", Kind::bad_framing, 0},
        {"chunk longer than its size", chunked(), "1\r\n{}\r\n0\r\n\r\n", Kind::bad_framing, 0},
        {"chunk size line without end", chunked(), std::string(2000, '1'), Kind::bad_framing, 0},
    };
    for (const Case& c : cases) {
        BodyProgress progress = inspect_body(c.received, c.headers, limit);
        EXPECT_EQ(progress.kind, c.kind) << c.name;
        // Length is compared only for complete bodies; the zeros in the other cases are not
        // checked. A badly framed body must also give a reason.
        if (c.kind == Kind::complete) EXPECT_EQ(progress.length, c.length) << c.name;
        if (c.kind == Kind::bad_framing) EXPECT_NE(std::string(progress.reason), "") << c.name;
    }
}

TEST(RequestBody, ResumesAChunkedBodyWhereTheLastLookEnded) {
    // Three chunks of one byte, each taking 6 bytes with its framing, and 5 bytes for the last
    // chunk: 23 in all.
    const std::string body = "1\r\na\r\n1\r\nb\r\n1\r\nc\r\n0\r\n\r\n";
    BodyProgress progress;
    // Byte by byte, as a slow client sends it: each look starts at the first chunk not yet whole.
    for (std::size_t size = 0; size < body.size(); ++size) {
        // Passes the last result back in. The view still starts at the first byte of the body,
        // because the position kept in the result counts from there.
        progress = inspect_body(std::string_view(body).substr(0, size), chunked(), 1024, progress);
        ASSERT_EQ(progress.kind, BodyProgress::Kind::incomplete) << size;
    }
    // Three whole chunks of 6 bytes end at 18, where the next look resumes; the content counted so
    // far is their 3 bytes.
    EXPECT_EQ(progress.length, 18u);
    EXPECT_EQ(progress.content, 3u);
    progress = inspect_body(body, chunked(), 1024, progress);
    EXPECT_EQ(progress.kind, BodyProgress::Kind::complete);
    EXPECT_EQ(progress.length, body.size());
}

}  // namespace halvex
