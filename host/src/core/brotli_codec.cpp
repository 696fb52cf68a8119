/*
 * Wraps one-shot Brotli encoding and streamed decoding; both report failure as an empty optional,
 * not as partial output.
 */
#include "brotli_codec.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <memory>

namespace halvex {

std::optional<std::string> brotli_compress(std::string_view input) {
    // The bound comes back as 0 when it would overflow size_t, which the empty check below turns
    // into a failure.
    std::string output(BrotliEncoderMaxCompressedSize(input.size()), '\0');
    std::size_t size = output.size();
    if (output.empty() ||
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                              reinterpret_cast<const uint8_t*>(input.data()), &size,
                              reinterpret_cast<uint8_t*>(output.data())) != BROTLI_TRUE) {
        return std::nullopt;
    }
    output.resize(size);
    return output;
}

std::optional<std::string> brotli_decompress(std::string_view stream) {
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    std::string output;
    std::size_t available_in = stream.size();
    const auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
    char buffer[1 << 16];
    for (;;) {
        // Each round offers the full 64 KiB again, so the bytes produced are the buffer size minus
        // what is left over.
        std::size_t available_out = sizeof buffer;
        auto* next_out = reinterpret_cast<uint8_t*>(buffer);
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        output.append(buffer, sizeof buffer - available_out);
        // Input left over after the end of the stream makes the whole result a failure.
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(output) : std::nullopt;
        // All input was supplied up front, so a request for more means the stream is truncated.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
}

}  // namespace halvex
