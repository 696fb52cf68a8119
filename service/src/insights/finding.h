#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "datasets/organisation_records.h"

namespace halvex {

// What one detection rule found in one data source, with the figures it rests on.
struct Finding {
    std::string fingerprint;  // rule, source and subject: the same finding detected again keeps it
    std::string title;
    std::string severity;     // "high", "medium" or "low"
    std::string description;
    std::string source_label;
    std::vector<std::string> recommended_actions;
    nlohmann::json evidence;  // an object holding `whyGenerated` and the figures
    std::string verification_link;
};

// Shared by the rules: a finding about `source` with its identity and label filled in.
Finding finding_about(const DatasetSource& source, const std::string& rule, const std::string& subject);

// 12.3% style text of a share from 0 to 1.
std::string percent_text(double share);
// A figure as people read it: grouped, whole numbers without decimals, others with two ("135,391").
std::string number_text(double value);

// How a row is named in evidence: its identifier column's value (the first text column whose values
// are all present and distinct), else "row N".
std::string row_label(const DatasetSource& source, std::size_t row);
// The same for the values of row `row`, read from the source's table.
std::string row_label(const DatasetSource& source, const std::vector<DatasetValue>& values_of_row, std::size_t row);

}  // namespace halvex
