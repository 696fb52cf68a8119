/*
 * Splits a data URL at its first comma into a media type header and a payload, then turns the
 * payload into bytes. Percent escapes are resolved before base64, because the base64 text may
 * itself be escaped. Failures come back as a result with ok false and an error text, not as
 * exceptions.
 */
#include "data_url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace halvex {
namespace {

DataUrlContent failure(std::string error) { return {false, {}, {}, std::move(error)}; }

int hex_digit(char c) {
    if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// An incomplete or invalid escape is kept literally instead of failing: "100%" stays "100%", while
// "%41" becomes "A".
std::string percent_decode_bytes(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// Forgiving base64 as browsers read data URLs: white space ignored, padding optional.
bool base64_decode(std::string_view text, std::string& out) {
    // Built once on first use; -1 marks every byte outside the alphabet, which the decoding loop
    // rejects.
    static const std::array<int, 256> values = [] {
        std::array<int, 256> table{};
        table.fill(-1);
        const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = int(i);
        return table;
    }();
    std::string digits;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
    }
    // Padding is dropped only from a complete group of four. In any other length a "=" stays in
    // place and fails the alphabet lookup.
    if (digits.size() % 4 == 0) {
        for (int i = 0; i < 2 && !digits.empty() && digits.back() == '='; ++i) digits.pop_back();
    }
    // One leftover digit carries 6 bits, too few for a byte, so no valid encoding has this length.
    if (digits.size() % 4 == 1) return false;
    unsigned accumulator = 0;
    int bits = 0;
    for (const char c : digits) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0) return false;
        // "TWE=" gives 19, 22 and 4: after two digits 12 bits are held and the top 8 are 77, "M";
        // the third digit completes 97, "a". The 2 bits left at the end are dropped. Old high bits
        // simply shift out of the unsigned value.
        accumulator = (accumulator << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    return true;
}

}  // namespace

DataUrlContent decode_data_url(std::string_view url) {
    // The fragment is not part of the content, and cutting it first also means a comma after "#"
    // does not count as the separator.
    url = url.substr(0, url.find('#'));
    const std::size_t comma = url.find(',');
    if (url.size() < 5 || comma == std::string_view::npos) return failure("failed to process data url");
    std::string header(url.substr(5, comma - 5));
    const std::string_view payload = url.substr(comma + 1);
    bool is_base64 = false;
    if (header.size() >= 7) {
        std::string suffix = header.substr(header.size() - 7);
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (suffix == ";base64") {
            is_base64 = true;
            header.resize(header.size() - 7);
        }
    }
    // Parameters without a type get the default type in front: ";charset=utf-8" becomes
    // "text/plain;charset=utf-8". By now ";base64" has been removed, so "data:;base64,QQ==" has an
    // empty header and gets the full default below.
    DataUrlContent content{true, header.empty() || header.front() == ';' ? "text/plain" + header : header, {}, {}};
    if (header.empty()) content.mime_type = "text/plain;charset=US-ASCII";
    const std::string decoded = percent_decode_bytes(payload);
    if (!is_base64) {
        content.bytes = decoded;
    } else if (!base64_decode(decoded, content.bytes)) {
        return failure("failed to decode data url into bytes");
    }
    return content;
}

}  // namespace halvex
