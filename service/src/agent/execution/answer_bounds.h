#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace halvex {

// How large an answer may grow, whatever the records hold: a stored cell of a million characters or a
// source of thousands of columns still gives an answer of a few kilobytes that streams in seconds and
// costs a bounded number of tokens.
struct AnswerBounds {
    // The Markdown text.
    std::size_t cell_characters = 120;   // a table cell, or one word of running text
    std::size_t line_characters = 2'000;  // one line of running text
    std::size_t table_rows = 50;
    std::size_t table_columns = 12;
    std::size_t answer_bytes = 16 * 1024;  // the whole text, notes included
    // The structured result, which keeps values longer than the text shows.
    std::size_t result_characters = 1'000;  // a text value
    std::size_t result_items = 100;         // elements of a list (rows of a table, points of a chart)
    std::size_t result_columns = 50;        // columns of a table
    std::size_t result_bytes = 256 * 1024;  // the whole result as JSON
};

// At most `limit` UTF-8 code points of `text`; "…" marks a cut.
std::string shortened(const std::string& text, std::size_t limit);

// The answer text within the bounds: long table cells and words end in "…"; a table keeps its first
// rows and columns and is followed by a note of how many it shows; a text longer than `answer_bytes`
// is cut at a line break (or, for a single long line, at a character) and ends with a note.
std::string bounded_markdown(const std::string& markdown, const AnswerBounds& bounds);

// The structured result within the bounds: text values shortened, lists and table rows cut (a cut
// table says so in its title), table rows holding only the columns kept. Values get shorter until the
// whole result fits `result_bytes`.
nlohmann::json bounded_result(const nlohmann::json& result, const AnswerBounds& bounds);

}  // namespace halvex
