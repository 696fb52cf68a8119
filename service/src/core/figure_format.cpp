/*
 * Turns figures and record text into strings ready for Markdown answers. Numbers pass through
 * grouped_integer for their thousands separators, and table cells pass through markdown_text, so
 * callers hand over raw text and must not escape it first.
 */
#include "core/figure_format.h"

#include <cmath>
#include <cstdio>

namespace halvex {

namespace {

std::string table_row(const std::vector<std::string>& cells) {
    std::string line = "|";
    for (const std::string& cell : cells) line += " " + markdown_text(cell) + " |";
    return line + "\n";
}

}  // namespace

std::string markdown_text(const std::string& text) {
    static const std::string special = "\\`*_[]<>|~!&#";
    std::string escaped;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            escaped += ' ';
            continue;
        }
        // The backslash is in the set too; otherwise one in the text could cancel the escape added
        // after it.
        if (special.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string grouped_integer(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2
        // (six left) and the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string grouped_count(std::size_t value) { return grouped_integer(static_cast<std::int64_t>(value)); }

std::string grouped_number(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        // Beyond what whole cents can hold: six significant digits, as a scientific figure.
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }
    double rounded = std::round(value * 100) / 100;
    // Testing after rounding to cents makes 2.999 print as "3" rather than "3.00".
    if (std::fabs(rounded - std::round(rounded)) < 1e-9) return grouped_integer(static_cast<std::int64_t>(std::llround(rounded)));
    std::int64_t cents = std::llround(std::fabs(rounded) * 100);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", static_cast<long long>(cents % 100));
    // The sign is added by hand because the whole part may be 0: -0.5 gives 50 cents, then "-" +
    // "0" + ".50".
    return (rounded < 0 ? "-" : "") + grouped_integer(cents / 100) + fraction;
}

std::string percent_change(double now, double before) {
    if (before == 0) return "";
    char text[32];
    // Dividing by the absolute value keeps the sign meaningful for a negative start: from -10 to
    // -5 is +50.0%.
    std::snprintf(text, sizeof text, "%+.1f%%", (now - before) / std::fabs(before) * 100);
    return text;
}

std::string markdown_table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    std::string table = table_row(columns);
    // The delimiter row survives table_row unchanged because markdown_text does not escape
    // hyphens.
    table += table_row(std::vector<std::string>(columns.size(), "---"));
    for (const auto& row : rows) table += table_row(row);
    table.pop_back();  // no line break after the last row
    return table;
}

std::string readable_name(const std::string& column) {
    std::string text = column;
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

}  // namespace halvex
