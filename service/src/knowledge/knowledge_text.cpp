/*
 * Turns the bytes of a plain-text document into UTF-8 text and counts its words. The file name
 * alone decides whether there is text at all; then the bytes are copied sequence by sequence, with
 * a mark in place of each byte that fits none.
 */
#include "knowledge/knowledge_text.h"

#include <algorithm>
#include <array>

#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

bool has_text_extension(const std::string& file_name) {
    static const std::array<std::string, 4> extensions = {".txt", ".md", ".csv", ".json"};
    std::string name = lower_case(file_name);
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
        // The strict size test means a file named just ".md" has no text extension.
        return name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
    });
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the byte there starts none.
std::size_t utf8_sequence_length(const std::string& bytes, std::size_t at) {
    auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    unsigned char lead = byte(at);
    // The high bits of the lead byte give the length: 0xC3 starts two bytes, 0xE2 three, 0xF0
    // four. A continuation byte such as 0x80 starts none.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > bytes.size()) return 0;
    for (std::size_t index = 1; index < length; ++index)
        if ((byte(at + index) & 0xC0) != 0x80) return 0;
    return length;
}

std::string valid_utf8(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            // Moves on by a single byte, so intact text right after a bad byte is kept.
            ++at;
        } else {
            text.append(bytes, at, length);
            at += length;
        }
    }
    return text;
}

bool is_space(char character) {
    return character == ' ' || character == '\n' || character == '\t' || character == '\r' || character == '\f' || character == '\v';
}

}  // namespace

std::optional<std::string> extract_knowledge_text(const std::string& file_name, const std::string& bytes) {
    if (!has_text_extension(file_name)) return std::nullopt;
    std::string text = valid_utf8(bytes);
    // A leading byte order mark would otherwise stick to the first word.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

std::int64_t count_words(const std::string& text) {
    std::int64_t words = 0;
    bool in_word = false;
    for (char character : text) {
        bool space = is_space(character);
        // Counts a word at its first character, so "a  b" gives 2 and blank text 0.
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

}  // namespace halvex
