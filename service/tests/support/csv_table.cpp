/*
 * Turns comma-separated text into a Table for the tests. A character loop splits the text into
 * rows of cells, honouring quotes; the first row then becomes the headers and the other rows are
 * brought to its width. Reading from disk ends in the same parser, so text from a file and text in
 * memory follow one set of rules.
 */
#include "support/csv_table.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace halvex::test {

namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& text, const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, pending = false;  // pending: the row has content not yet stored
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (quoted) {
            // A doubled quote must be tested before the closing quote: the text "a""b" gives the
            // cell a"b, not an early end after a.
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                cell.push_back('"');
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell.push_back(c);
            }
            // Inside quotes commas and line breaks are cell text, so the separator branches below
            // must not see them.
            continue;
        }
        if (c == '"') {
            quoted = pending = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            // A comma promises another cell, so a text ending in "a," still yields two cells, the
            // second empty.
            pending = true;
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            pending = false;
        } else if (c != '\r') {
            cell.push_back(c);
            pending = true;
        }
    }
    if (quoted) throw std::runtime_error(name + ": a quoted cell is never closed");
    // Stores the last row of a text that does not end with a line break.
    if (pending) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

Table parse_csv_table(const std::string& text, const std::string& name) {
    auto rows = csv_rows(text, name);
    if (rows.empty()) throw std::runtime_error(name + ": no header row");
    Table table;
    table.headers = std::move(rows.front());
    for (std::size_t index = 1; index < rows.size(); ++index) {
        if (rows[index].size() > table.headers.size())
            throw std::runtime_error(name + ": row " + std::to_string(index) + " has more cells than the header");
        // Short rows are filled up with empty cells, so a header's position is a valid index in
        // each row.
        rows[index].resize(table.headers.size());
        table.rows.push_back(std::move(rows[index]));
    }
    return table;
}

Table read_csv_table(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return parse_csv_table(text, file.filename().string());
}

}  // namespace halvex::test
