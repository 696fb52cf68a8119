/*
 * Finds the end of a request's header block in raw bytes and settles how the body is framed. The
 * scan keeps no state between calls, so a caller passes everything received so far each time. Size
 * is checked first, then the header lines are read in order; a framing problem returns early, so
 * the complete verdict is set only after the lines and their combination have passed.
 */
#include "http/header_block.h"

#include <cctype>

namespace halvex {

namespace {

// Folds only `name`, so `lower_case` must already be in lower case.
bool same_name(std::string_view name, std::string_view lower_case) {
    if (name.size() != lower_case.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != lower_case[i]) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// At most eighteen digits are taken, which fit a 64-bit value, so the multiplication cannot
// overflow. Signs, inner spaces and empty text yield nullopt.
std::optional<std::size_t> decimal(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

HeaderBlockVerdict refuse(const char* reason) {
    HeaderBlockVerdict verdict;
    verdict.kind = HeaderBlockVerdict::Kind::bad_framing;
    verdict.reason = reason;
    return verdict;
}

}  // namespace

HeaderBlockVerdict inspect_header_block(std::string_view received, std::size_t limit) {
    HeaderBlockVerdict verdict;
    std::size_t end = received.find("\r\n\r\n");
    bool found = end != std::string_view::npos;
    // The empty line counts towards the limit: with a limit of 100, a block whose `end` is 97
    // makes 101 bytes and is refused.
    if (found ? end + 4 > limit : received.size() > limit) {
        verdict.kind = HeaderBlockVerdict::Kind::too_large;
        return verdict;
    }
    if (!found) return verdict;
    verdict.length = end + 4;
    std::size_t content_lengths = 0;
    std::size_t transfer_encodings = 0;
    // The first line is the request line; each further line up to the block's end is one header.
    std::size_t line_start = received.find("\r\n") + 2;
    // The last header's own CRLF sits at `end`, so `line_start` becomes end + 2 after it and the
    // loop stops before the empty line.
    while (line_start < end + 2) {
        std::size_t line_end = received.find("\r\n", line_start);
        std::string_view line = received.substr(line_start, line_end - line_start);
        line_start = line_end + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (same_name(name, "content-length")) {
            if (++content_lengths > 1) return refuse("The request has more than one Content-Length header.");
            verdict.content_length = decimal(value);
            if (!verdict.content_length) return refuse("The Content-Length header is not a number.");
        } else if (same_name(name, "transfer-encoding")) {
            if (++transfer_encodings > 1) return refuse("The request has more than one Transfer-Encoding header.");
            if (!same_name(value, "chunked")) return refuse("Only the chunked transfer encoding is supported.");
            verdict.chunked = true;
        } else if (same_name(name, "expect")) {
            verdict.expects_continue = same_name(value, "100-continue");
        } else if (name != trimmed(name) || name.empty()) {
            // "Content-Length :" and the like would be read differently by different parsers.
            return refuse("A header name is malformed.");
        }
    }
    // Checked after the loop because the two headers may come in either order.
    if (content_lengths > 0 && transfer_encodings > 0)
        return refuse("The request has both a Content-Length and a Transfer-Encoding header.");
    verdict.kind = HeaderBlockVerdict::Kind::complete;
    return verdict;
}

}  // namespace halvex
