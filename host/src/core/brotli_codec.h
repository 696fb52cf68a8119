#pragma once
// Brotli (RFC 7932) compression of the embedded assets.

#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// Quality 11; input that does not shrink is stored in uncompressed meta-blocks.
std::optional<std::string> brotli_compress(std::string_view input);

// The whole decompressed stream, or nothing when the stream is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::string_view stream);

}  // namespace halvex
