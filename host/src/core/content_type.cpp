/*
 * Picks a Content-Type by looking at the bytes first and at the name second. content_type_for runs
 * the signature table, then the markup check, and falls back to the extension table when neither
 * recognises the content. Scripts, style sheets and JSON therefore normally get their type from
 * the extension, while a PNG stored under a misleading name is still served as image/png. The
 * returned views point at string literals, so they stay valid for the life of the program.
 */
#include "content_type.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace halvex {
namespace {

// One fixed byte pattern at a fixed position. The patterns are written as sv literals because some
// contain zero bytes, which a plain C string conversion would cut short.
struct Signature {
    // Distance from the start of the content; container formats carry their mark further in, such
    // as "WEBP" at 8 and "ustar" at 257.
    std::size_t offset;
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// Leading-byte signatures of binary formats, most specific first.
constexpr std::array kSignatures = {
    // images
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{8, "WEBP"sv, "image/webp"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heif"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "\xFF\x0A"sv, "image/jxl"},
    Signature{0, "BM"sv, "image/bmp"},
    // audio
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{8, "WAVE"sv, "audio/x-wav"},
    Signature{4, "ftypM4A"sv, "audio/mp4"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "OggS"sv, "audio/ogg"},
    // video
    Signature{4, "ftypqt"sv, "video/quicktime"},
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{8, "AVI "sv, "video/x-msvideo"},
    Signature{0, "FLV\x01"sv, "video/x-flv"},
    // archives
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "\xFD" "7zXZ\x00"sv, "application/x-xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "\x00" "asm"sv, "application/wasm"},
    // documents and fonts
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "%!PS"sv, "application/postscript"},
    Signature{0, "wOFF"sv, "application/font-woff"},
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    // executables
    Signature{0, "\x7F" "ELF"sv, "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
    Signature{0, "\xCA\xFE\xBA\xBE"sv, "application/x-mach-binary"},
};

// Only the text is lowered, so the prefix has to be given in lower case: "<!DOCTYPE HTML>" matches
// "<!doctype html".
bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == std::tolower(static_cast<unsigned char>(t));
           });
}

// HTML and XML documents: markup that opens the text, after an optional BOM and white space.
std::string_view sniff_markup(std::string_view content) {
    // A UTF-8 byte order mark is not in the white space set below, so it has to go first or the
    // markup after it would be missed.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    const std::size_t start = content.find_first_not_of(" \t\r\n");
    // Empty content and content of white space alone end here with no type.
    if (start == std::string_view::npos) return {};
    content.remove_prefix(start);
    if (starts_with_ignore_case(content, "<?xml")) return "text/xml";
    for (std::string_view opener : {"<!doctype html", "<html", "<head", "<body", "<script"}) {
        if (starts_with_ignore_case(content, opener)) return "text/html";
    }
    return {};
}

// Extensions are compared as written, in lower case and without the dot. The array size is part of
// the type, so a new row needs the 16 raised as well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kExtensions = {{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
}};

// The length test comes first because the subtraction would wrap around for a text shorter than
// the suffix.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view sniff_content_type(std::string_view content) {
    // The first match wins, so table order matters: "ftypavif" and "ftypM4A" must stay ahead of
    // the bare "ftyp", or those files would be reported as video/mp4.
    for (const Signature& signature : kSignatures) {
        // The length test keeps substr from throwing when the offset lies past the end; tar, for
        // example, needs at least 257 + 5 = 262 bytes.
        if (content.size() >= signature.offset + signature.bytes.size() &&
            content.substr(signature.offset, signature.bytes.size()) == signature.bytes) {
            // Two letters are weak evidence, and a short text may well begin with "BM"; a bitmap
            // file header alone takes 14 bytes.
            if (signature.bytes == "BM" && content.size() < 14) continue;  // too short for a bitmap header
            return signature.type;
        }
    }
    return sniff_markup(content);
}

std::string_view extension_content_type(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // A path without any dot becomes a generic binary, whereas an extension missing from the table
    // ends as text/html below.
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string_view extension = path.substr(dot + 1);
    for (const auto& [name, type] : kExtensions) {
        if (name == extension) return type;
    }
    return "text/html";
}

std::string content_type_for(std::string_view requested_path, std::string_view content) {
    // An SVG usually opens with an XML declaration, which sniffing would report as text/xml;
    // skipping it lets the table answer image/svg+xml.
    if (!ends_with(requested_path, ".svg")) {
        const std::string_view sniffed = sniff_content_type(content);
        if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
    }
    return std::string(extension_content_type(requested_path));
}

}  // namespace halvex
