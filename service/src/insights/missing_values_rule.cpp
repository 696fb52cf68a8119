/*
 * Reports each column that has at least one empty cell, graded by the share of rows affected.
 * Columns of free text are recognised by how varied their filled cells are and are held at "low"
 * whatever the share. The evidence names a few of the affected rows so that a reader can find them
 * in the source.
 */
#include "insights/insight_rules.h"

#include <set>

namespace halvex {

namespace {

// Caps the examples in the evidence; the counts and the share still cover all empty rows.
constexpr std::size_t listed_examples = 5;

// Both limits are inclusive: 2 empty of 40 is 5% and gives "medium", 8 of 40 is 20% and gives
// "high".
std::string severity_of(double share) {
    if (share >= 0.2) return "high";
    if (share >= 0.05) return "medium";
    return "low";
}

// Free text (notes, comments): text cells that mostly differ from each other. Such a column is
// optional by nature, so its empty cells are worth a note, never an alert.
bool holds_free_text(const DatasetSource& source, std::size_t column) {
    std::set<std::string> distinct;
    std::size_t present = 0;
    for (const auto& row : source.rows) {
        const DatasetValue& value = row[column];
        if (!value.present()) continue;
        // A single filled cell of another kind settles it: the column is not free text.
        if (value.kind != DatasetValue::Kind::text) return false;
        ++present;
        distinct.insert(value.text);
    }
    // More than half of the filled cells must be distinct: 3 distinct among 5 pass, 2 among 4 do
    // not. A column with no filled cell is not free text, so a fully empty one is graded by its
    // share and comes out "high".
    return present > 0 && distinct.size() * 2 > present;
}

}  // namespace

void detect_missing_values(const DatasetSource& source, std::vector<Finding>& findings) {
    std::size_t records = source.rows.size();
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        const std::string& name = source.columns[column];
        std::vector<std::size_t> empty_rows;
        for (std::size_t row = 0; row < records; ++row)
            if (!source.rows[row][column].present()) empty_rows.push_back(row);
        // This also covers a source without rows, so the division below has a divisor above zero.
        if (empty_rows.empty()) continue;
        double share = static_cast<double>(empty_rows.size()) / static_cast<double>(records);
        std::string counted = std::to_string(empty_rows.size()) + " of " + std::to_string(records);

        // The subject is the column name alone, so the finding keeps its fingerprint while the
        // number of empty cells changes between runs.
        Finding finding = finding_about(source, "missing_values", name);
        bool free_text = holds_free_text(source, column);
        // A notes column that is 90% empty stays "low", where a category column would be "high".
        finding.severity = free_text ? "low" : severity_of(share);
        finding.title = counted + " " + source.name + " records have no " + name;
        finding.description = counted + " stored records of " + source.name + " (" + percent_text(share) + ") have no value in the column \"" +
                              name + "\". Totals and breakdowns by " + name + " leave these records out or show them under a blank.";
        finding.recommended_actions = {
            "Fill in " + name + " for the " + std::to_string(empty_rows.size()) + " records in the source system and import the data again",
            "Find out why " + name + " is left empty when these records are created",
            "Until then, read figures broken down by " + name + " with these records in mind",
        };
        nlohmann::json examples = nlohmann::json::array();
        // Takes the first empty rows in stored order. The row numbers were collected from
        // source.rows, so they are valid indexes for row_label().
        for (std::size_t index = 0; index < empty_rows.size() && index < listed_examples; ++index)
            examples.push_back(row_label(source, empty_rows[index]));
        finding.evidence = {
            {"whyGenerated", counted + " stored records (" + percent_text(share) + ") have an empty " + name +
                                 (free_text ? "; it holds free text, which is often left empty, so this is low."
                                            : "; from 5% this is medium, from 20% high.")},
            {"rule", "missing_values"}, {"column", name}, {"missingRecords", empty_rows.size()}, {"storedRecords", records},
            {"share", share}, {"examples", examples},
        };
        findings.push_back(std::move(finding));
    }
}

}  // namespace halvex
