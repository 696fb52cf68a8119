/*
 * Converts between raw bytes and base64 through OpenSSL's block functions. The URL-safe pair is a
 * layer over the standard pair: it swaps two characters of the alphabet and removes or restores
 * the padding. Decoders return nothing on input they reject.
 */
#include "crypto/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace halvex {

std::string base64_encode(const std::string& bytes) {
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // writes: 5 bytes need 8 + 1. The resize below drops the NUL again.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> base64_decode(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes(3 * text.size() / 4 + 1, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes; drop one byte per '='.
    std::size_t padding = static_cast<std::size_t>(std::count(text.end() - std::min<std::size_t>(2, text.size()), text.end(), '='));
    // "YQ==" decodes to 3 counted bytes; taking off 2 for the padding leaves the single byte "a".
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

std::string base64url_encode(const std::string& bytes) {
    std::string text = base64_encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

std::optional<std::string> base64url_decode(const std::string& text) {
    // Characters of the standard alphabet and padding are refused, so text in the other form is
    // not accepted here by accident.
    if (text.find_first_of("+/=") != std::string::npos) return std::nullopt;
    std::string standard = text;
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    while (standard.size() % 4 != 0) standard.push_back('=');
    return base64_decode(standard);
}

}  // namespace halvex
