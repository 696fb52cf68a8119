#pragma once

#include <nlohmann/json.hpp>

namespace halvex {

// The JSON schema of a planned query, as a language model is asked to reply with it: the members of
// the query the answers carry (dataset, measure, measureColumn, filters, dateColumn, groupBy, grain,
// ascending, limit, compare), with the period given as first and last day ("YYYY-MM-DD", both
// included) so that the service makes its label and the span before it itself.
const nlohmann::json& plan_json_schema();

}  // namespace halvex
