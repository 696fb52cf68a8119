#pragma once

#include <string>
#include <vector>

#include "support/workspace_files.h"

namespace halvex::test {

// The rows of a fixture that a question is about, and the figures the answer should give for them,
// formatted as answers format figures.
class Selection {
public:
    Selection() = default;
    explicit Selection(std::vector<Record> rows) : m_rows(std::move(rows)) {}

    // Rows whose `column` is `value` (any letter case), or is not.
    Selection where(const std::string& column, const std::string& value) const;
    Selection where_not(const std::string& column, const std::string& value) const;
    // Rows whose ISO date in `column` lies in [from, until): "2026-04-01" to "2026-07-01".
    Selection dated(const std::string& column, const std::string& from, const std::string& until) const;

    std::size_t size() const { return m_rows.size(); }
    // The distinct values of `column` in order of first appearance, empty cells left out.
    std::vector<std::string> values(const std::string& column) const;

    // The value of `group` whose rows have the largest sum of `measure`.
    std::string largest(const std::string& group, const std::string& measure) const;

    // "12" — how many rows.
    std::string count() const;
    // "1,234.50" — the sum of `column` (cells such as "1234.5" or "1,234.50"; empty cells count 0).
    std::string sum(const std::string& column) const;

private:
    long long cents(const std::string& column) const;  // the sum in hundredths

    std::vector<Record> m_rows;
};

}  // namespace halvex::test
