#include "content_type.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::string_literals;

struct TypeCase {
    std::string path;
    std::string content;
    std::string type;
};

class ContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, ChoosesSignatureThenExtension) {
    EXPECT_EQ(content_type_for(GetParam().path, GetParam().content), GetParam().type);
}

const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;
const std::string kIco = "\0\0\1\0\3\0\x10\x10"s;

INSTANTIATE_TEST_SUITE_P(
    Assets, ContentTypeTest,
    ::testing::Values(
        // signatures win over the extension
        TypeCase{"logo.png", kPng, "image/png"}, TypeCase{"favicon.ico", kIco, "image/vnd.microsoft.icon"},
        TypeCase{"x.bin", "\xFF\xD8\xFF\xE0"s, "image/jpeg"}, TypeCase{"x.js", "GIF89a..."s, "image/gif"},
        TypeCase{"x", "RIFF\0\0\0\0WEBPVP8 "s, "image/webp"}, TypeCase{"x", "%PDF-1.7\n"s, "application/pdf"},
        TypeCase{"x", "PK\3\4\x14\0"s, "application/zip"}, TypeCase{"x", "\x1F\x8B\x08\0"s, "application/gzip"},
        TypeCase{"x", "\x7F" "ELF\2\1"s, "application/x-executable"}, TypeCase{"x", "ID3\4\0"s, "audio/mpeg"},
        TypeCase{"x", "OggS\0\2"s, "audio/ogg"}, TypeCase{"x", "\0\0\0\x18" "ftypmp42"s, "video/mp4"},
        TypeCase{"x", "\x1A\x45\xDF\xA3\x01"s, "video/webm"}, TypeCase{"x", "wOF2\0\1"s, "application/font-woff"},
        TypeCase{"page.txt", "<!DOCTYPE html><html>"s, "text/html"},
        TypeCase{"feed", "\xEF\xBB\xBF  <?xml version=\"1.0\"?>"s, "text/xml"},
        // plain text is never guessed: the extension decides
        TypeCase{"index.html", "<!doctype html>"s, "text/html"}, TypeCase{"a.js", "export {};"s, "text/javascript"},
        TypeCase{"a.mjs", "import x from 'y'"s, "text/javascript"}, TypeCase{"a.css", "body{}"s, "text/css"},
        TypeCase{"a.less", "@x: 1;"s, "text/css"}, TypeCase{"a.sass", "a"s, "text/css"},
        TypeCase{"a.styl", "a"s, "text/css"}, TypeCase{"a.csv", "a,b"s, "text/csv"},
        TypeCase{"a.ico", "not an icon"s, "image/vnd.microsoft.icon"}, TypeCase{"a.json", "{}"s, "application/json"},
        TypeCase{"a.jsonld", "{}"s, "application/ld+json"}, TypeCase{"a.mp4", "text"s, "video/mp4"},
        TypeCase{"a.rtf", "text"s, "application/rtf"}, TypeCase{"a.txt", "text"s, "text/plain"},
        TypeCase{"a.bin", "text"s, "application/octet-stream"}, TypeCase{"a.woff3", "text"s, "text/html"},
        TypeCase{"assets/x.y/NOTES", "text"s, "text/html"},
        TypeCase{"LICENSE", "text"s, "application/octet-stream"},
        // an .svg path skips detection, even for markup that looks like XML
        TypeCase{"mark.svg", "<?xml version=\"1.0\"?><svg/>"s, "image/svg+xml"}));

}  // namespace
}  // namespace halvex
