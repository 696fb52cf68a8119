/*
 * Cuts, measures and shortens text held as UTF-8 bytes. Lengths are counted in code points, by
 * skipping continuation bytes, so that a multi-byte character counts once and is not split.
 */
#include "agent/answers/answer_text.h"

namespace halvex {

namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
// UTF-8 continuation bytes have the form 10xxxxxx; all others begin a code point.
bool starts_code_point(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::vector<std::string> answer_pieces(const std::string& text, std::size_t max_pieces) {
    std::vector<std::size_t> word_ends;
    // Each pass moves at least one byte, as a character either is or is not white space. Leading
    // white space becomes an entry of its own.
    for (std::size_t end = 0; end < text.size();) {
        while (end < text.size() && !is_space(text[end])) ++end;
        while (end < text.size() && is_space(text[end])) ++end;
        word_ends.push_back(end);
    }
    // Division rounded up: 10 words with at most 4 pieces gives 3 words each, cut as 3, 3, 3 and
    // 1. A limit of zero yields one piece.
    std::size_t words_per_piece = max_pieces == 0 ? word_ends.size() : (word_ends.size() + max_pieces - 1) / max_pieces;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = words_per_piece; start < text.size(); i += words_per_piece) {
        std::size_t end = word_ends[std::min(i, word_ends.size()) - 1];
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::int64_t estimated_tokens(const std::string& text) {
    std::int64_t code_points = 0;
    for (char c : text) code_points += starts_code_point(c) ? 1 : 0;
    return (code_points + 3) / 4;
}

std::string short_title(const std::string& text, std::size_t max_characters) {
    std::size_t begin = 0;
    while (begin < text.size() && is_space(text[begin])) ++begin;
    std::size_t end = text.find('\n', begin);
    std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::size_t characters = 0, cut = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!starts_code_point(line[i])) continue;
        // Cuts where the first surplus code point starts: "héllo" with a limit of 3 is cut at byte
        // 4, leaving "hél".
        if (characters++ == max_characters) {
            cut = i;
            break;
        }
    }
    line.resize(cut);
    while (!line.empty() && is_space(line.back())) line.pop_back();
    return line;
}

}  // namespace halvex
