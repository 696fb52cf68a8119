/*
 * Builds the JSON schema that fixes the shape of a planned query and hands out one shared copy of
 * it. The allowed names for measures, operators and time grains come from the same naming
 * functions the reader in check_planned_query compares with, and the size bounds come from
 * PlanLimits, so both sides change together. The reader still checks each reply itself.
 */
#include "agent/planning/plan_json_schema.h"

#include "agent/understanding/analyst_query.h"
#include "agent/planning/planned_query_check.h"

namespace halvex {

namespace {

// Calls name for 0 up to count - 1, so count has to be the last enumerator's value plus one: with
// a last value of 3, count is 4.
nlohmann::json names_of(std::size_t count, std::string (*name)(int)) {
    nlohmann::json names = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) names.push_back(name(static_cast<int>(i)));
    return names;
}

nlohmann::json column_or_null() { return {{"type", {"string", "null"}}}; }

nlohmann::json build_schema() {
    // latest_records, is_not_empty and year must stay the last enumerators of their types, since
    // one added after them would be left out of these lists.
    nlohmann::json measures = names_of(static_cast<std::size_t>(Measure::latest_records) + 1, [](int i) { return measure_name(static_cast<Measure>(i)); });
    nlohmann::json ops = names_of(static_cast<std::size_t>(FilterOp::is_not_empty) + 1, [](int i) { return filter_op_name(static_cast<FilterOp>(i)); });
    nlohmann::json grains = names_of(static_cast<std::size_t>(TimeGrain::year) + 1, [](int i) { return grain_name(static_cast<TimeGrain>(i)); });
    // The pattern fixes only digits and dashes: 2023-02-30 passes it and is refused later by
    // day_of.
    nlohmann::json day = {{"type", "string"}, {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"}};
    nlohmann::json filter = {
        {"type", "object"},
        {"properties",
         {{"column", {{"type", "string"}}},
          {"op", {{"type", "string"}, {"enum", ops}}},
          {"values", {{"type", "array"}, {"items", {{"type", "string"}}}, {"maxItems", PlanLimits::max_values}}},
          {"numbers", {{"type", "array"}, {"items", {{"type", "number"}}}, {"maxItems", 2}}}}},
        {"required", {"column", "op", "values", "numbers"}},
        {"additionalProperties", false}};
    nlohmann::json period = {{"type", {"object", "null"}},
                             {"properties", {{"from", day}, {"to", day}}},
                             {"required", {"from", "to"}},
                             {"additionalProperties", false}};
    return {{"type", "object"},
            {"properties",
             {{"dataset", {{"type", "string"}}},
              {"measure", {{"type", "string"}, {"enum", measures}}},
              {"measureColumn", column_or_null()},
              {"filters", {{"type", "array"}, {"items", filter}, {"maxItems", PlanLimits::max_filters}}},
              {"dateColumn", column_or_null()},
              {"period", period},
              {"groupBy", column_or_null()},
              {"grain", {{"type", "string"}, {"enum", grains}}},
              {"ascending", {{"type", "boolean"}}},
              {"limit", {{"type", "integer"}, {"minimum", 0}, {"maximum", PlanLimits::max_limit}}},
              {"compare", {{"type", "boolean"}}}}},
            {"required", {"dataset", "measure", "measureColumn", "filters", "dateColumn", "period", "groupBy", "grain", "ascending", "limit", "compare"}},
            {"additionalProperties", false}};
}

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference.
const nlohmann::json& plan_json_schema() {
    static const nlohmann::json schema = build_schema();
    return schema;
}

}  // namespace halvex
