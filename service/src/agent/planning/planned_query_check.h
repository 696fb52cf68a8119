#pragma once

#include <optional>
#include <string>

#include "agent/understanding/analyst_query.h"
#include "agent/understanding/query_parser.h"
#include "datasets/organisation_records.h"

namespace halvex {

// How large a planned query may be.
struct PlanLimits {
    static constexpr int max_filters = 8;
    static constexpr int max_values = 20;
    static constexpr int max_limit = 100;
    static constexpr std::size_t max_value_bytes = 200;
};

// A language model's reply read as a query: the query (every name and value as the data spells
// it), or a question back offering the data's closest values to one the data does not hold, or why
// the reply cannot be used. Problems are said in plain words and never quote the reply, so nothing
// the model wrote reaches an answer.
struct PlanCheck {
    std::optional<AnalystQuery> query;
    const DatasetSource* source = nullptr;
    std::optional<Clarification> clarification;
    std::string problem;
};

// Reads `reply` (the model's message text, a JSON object in plan_json_schema's shape) against the
// records: the dataset and every column must exist, each text value must be one of the column's
// values (a contained text part of one), operators must fit the column's kind, numbers must be JSON
// numbers and finite, the limit at most PlanLimits::max_limit, and the measure, date and grouping
// columns must fit together as the engine runs them. `question` is the person's question, for the
// options of a question back.
PlanCheck check_planned_query(const std::string& reply, const OrganisationRecords& records, const std::string& question);

}  // namespace halvex
