#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "datasets/organisation_records.h"

namespace halvex {

// What a language model is told about the organisation's data so that it can plan a query: each
// dataset's name and row count, each column's name and kind, the range of number and date columns,
// and for text columns up to max_sample_values of their most frequent values. Only values that occur
// in at least two rows are samples, so that no single record (a name, an e-mail address) is sent;
// no other cell of any row goes out.
struct PlanningSchema {
    static constexpr std::size_t max_datasets = 20;
    static constexpr std::size_t max_columns = 200;
    static constexpr std::size_t max_sample_values = 20;
    static constexpr std::size_t max_sample_characters = 100;

    nlohmann::json datasets = nlohmann::json::array();  // [{name, rows, columns: [{name, kind, min?, max?, values?}]}]
    std::size_t column_names = 0;
    std::size_t sample_values = 0;
};

// The schema of the conversation's dataset when it has one, else of every dataset (the first
// max_datasets).
PlanningSchema planning_schema(const OrganisationRecords& records, const std::string& conversation_dataset);

}  // namespace halvex
