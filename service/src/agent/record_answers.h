#pragma once

#include <optional>

#include "agent/analyst_answer.h"
#include "agent/record_plan.h"

namespace halvex {

// Computes the planned figures from the source's rows: Markdown with the figure in bold (and a table
// where there are several), plus metric, table and chart components.
AnalystAnswer answer_record_query(const RecordPlan& plan);

// A comparison with the span just before the asked one (or the month before the last one of a
// trend): a finding, a sentence for the answer and a metric for the structured result.
struct Comparison {
    AgentFinding finding;
    std::string sentence;
    nlohmann::json component;
};
std::optional<Comparison> compare_with_previous(const RecordPlan& plan);

}  // namespace halvex
