/*
 * Splits delimited text into a header and rows with one loop over its characters. The loop builds
 * up a cell, end_cell moves it into the current row, and end_row makes that row the header or a
 * data row; the quoted and cell_started flags decide how a quote is read.
 */
#include "datasets/delimited_text.h"

#include <algorithm>

namespace halvex {

namespace {

char delimiter_of(const std::string& text, std::size_t from) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::size_t best_count = 0;
    char best = ',';
    for (char candidate : {',', ';', '\t'}) {
        auto count = static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(end), candidate));
        // The strict comparison lets the earlier candidate win a tie, and a line with none of them
        // falls back to a comma.
        if (count > best_count) best_count = count, best = candidate;
    }
    return best;
}

std::string trimmed(const std::string& cell) {
    std::size_t first = cell.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<DelimitedRows> read_delimited_text(const std::string& text, std::size_t max_rows, std::size_t max_columns) {
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const char delimiter = delimiter_of(text, at);
    DelimitedRows result;
    std::vector<std::string> row;
    std::string cell;
    bool header_read = false;
    bool quoted = false, cell_started = false;
    auto end_cell = [&] {
        // Cells past the limit are still scanned but dropped.
        if (row.size() < max_columns) row.push_back(trimmed(cell));
        cell.clear();
        cell_started = false;
    };
    auto end_row = [&] {
        end_cell();
        // A line of delimiters only, such as ",,", also counts as blank.
        bool blank = std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
        if (!blank) {
            if (!header_read) {
                result.header = std::move(row);
                header_read = true;
            } else {
                ++result.total_rows;
                if (result.rows.size() < max_rows) {
                    // Short rows are padded with empty cells and long ones cut to the header's
                    // width.
                    row.resize(result.header.size());
                    result.rows.push_back(std::move(row));
                }
            }
        }
        row.clear();
    };
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (quoted) {
            if (c != '"') cell += c;
            else if (at + 1 < text.size() && text[at + 1] == '"') cell += '"', ++at;
            else quoted = false;
            continue;
        }
        // Blanks before the quote do not start a cell and are discarded, while the quote in 5"
        // pipe stays as text.
        if (c == '"' && !cell_started) {
            cell.clear();
            quoted = cell_started = true;
        } else if (c == delimiter) {
            end_cell();
        } else if (c == '\n') {
            end_row();
        } else if (c != '\r' || (at + 1 < text.size() && text[at + 1] != '\n')) {
            cell += c;
            if (c != ' ' && c != '\t') cell_started = true;
        }
    }
    // Ends a last line that has no line break after it.
    if (!cell.empty() || !row.empty()) end_row();
    if (!header_read) return std::nullopt;
    return result;
}

}  // namespace halvex
