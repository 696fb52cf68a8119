/*
 * Works out expected figures from fixture rows, independently of the service. Each filter returns
 * a new Selection and leaves its source untouched, so filters can be chained before a count, sum
 * or ranking is taken. Amounts are added as whole cents and turned into text only at the end.
 */
#include "support/fixture_records.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/figure_format.h"

namespace halvex::test {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A missing column reads as an empty cell, so it matches a filter for "" and adds nothing to a
// sum.
std::string cell(const Record& row, const std::string& column) {
    auto found = row.find(column);
    return found == row.end() ? std::string() : found->second;
}

// "1,234.5" -> 123450: sums are added in whole cents so that they carry no rounding error.
long long cents_of(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits.push_back(c);
    if (digits.empty()) return 0;
    bool negative = digits[0] == '-';
    std::size_t point = digits.find('.');
    // The sign is cut off here and applied at the end: "-12.5" gives whole "12" and fraction "5",
    // padded to "50", hence -1250.
    std::string whole = digits.substr(negative ? 1 : 0, point == std::string::npos ? std::string::npos : point - (negative ? 1 : 0));
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    // More than two decimals are refused, not rounded, since they would not fit whole cents.
    if (fraction.size() > 2 || whole.empty() || !std::all_of(whole.begin(), whole.end(), ::isdigit) ||
        !std::all_of(fraction.begin(), fraction.end(), ::isdigit))
        throw std::invalid_argument("not an amount: " + text);
    fraction.resize(2, '0');
    long long cents = std::stoll(whole) * 100 + std::stoll(fraction);
    return negative ? -cents : cents;
}

}  // namespace

// Letter case is ignored on both sides, so "Paid" and "paid" select the same rows.
Selection Selection::where(const std::string& column, const std::string& value) const {
    std::vector<Record> kept;
    for (const auto& row : m_rows)
        if (lower(cell(row, column)) == lower(value)) kept.push_back(row);
    return Selection(kept);
}

Selection Selection::where_not(const std::string& column, const std::string& value) const {
    std::vector<Record> kept;
    for (const auto& row : m_rows)
        if (lower(cell(row, column)) != lower(value)) kept.push_back(row);
    return Selection(kept);
}

// The range includes `from` and excludes `until`: "2024-01-01" to "2024-02-01" is all of January.
// Cutting to ten characters drops a time of day, and ISO dates compare correctly as text.
Selection Selection::dated(const std::string& column, const std::string& from, const std::string& until) const {
    std::vector<Record> kept;
    for (const auto& row : m_rows) {
        std::string day = cell(row, column).substr(0, 10);
        if (day >= from && day < until) kept.push_back(row);
    }
    return Selection(kept);
}

// Distinct non-empty values in order of first appearance; unlike the filters, this comparison
// respects letter case.
std::vector<std::string> Selection::values(const std::string& column) const {
    std::vector<std::string> seen;
    for (const auto& row : m_rows) {
        std::string value = cell(row, column);
        if (!value.empty() && std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
    }
    return seen;
}

long long Selection::cents(const std::string& column) const {
    long long total = 0;
    for (const auto& row : m_rows) total += cents_of(cell(row, column));
    return total;
}

std::string Selection::largest(const std::string& group, const std::string& measure) const {
    std::string best;
    long long most = 0;
    // An empty `best` accepts the first group whatever its total, so a winner is found even when
    // all totals are negative. Ties stay with the group seen first.
    for (const auto& value : values(group))
        if (long long total = where(group, value).cents(measure); best.empty() || total > most) best = value, most = total;
    return best;
}

std::string Selection::count() const { return grouped_integer(static_cast<std::int64_t>(m_rows.size())); }

std::string Selection::sum(const std::string& column) const {
    return grouped_number(static_cast<double>(cents(column)) / 100.0);
}

}  // namespace halvex::test
