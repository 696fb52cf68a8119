#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// 1234567 -> "1,234,567".
std::string grouped_integer(std::int64_t value);
// A count, grouped the same way.
std::string grouped_count(std::size_t value);
// Whole numbers grouped without decimals, others grouped with two: 1234.5 -> "1,234.50".
std::string grouped_number(double value);
// Signed change in percent with one decimal: "+12.5%", "-3.0%"; empty when `before` is 0.
std::string percent_change(double now, double before);
// Text from the records as literal Markdown: every character that could start emphasis, a link, an
// image, raw HTML, a table cell or strike-through is escaped, and line breaks become spaces.
std::string markdown_text(const std::string& text);
// A Markdown table (without a final line break); every cell is escaped with markdown_text.
std::string markdown_table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);
// "order_date" -> "order date".
std::string readable_name(const std::string& column);

}  // namespace halvex
