#pragma once

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/analyst_query.h"
#include "datasets/dataset_table.h"

namespace halvex {

// Answers "why did X drop/rise": first checks the premise against the period before (a drop that was
// a rise is said so), then breaks a real change down by the source's category columns and names the
// members that contributed most (with their share of the change) and the unusual records of the period.
AnalystAnswer explain_change(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table);

}  // namespace halvex
