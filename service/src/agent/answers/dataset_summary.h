#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/question_words.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Whether the words could ask for an overview of sources; the records decide (answer_dataset_summary).
bool may_ask_for_summary(const Words& words);

// Answers a request for an overview of named sources ("Summarise sales_orders and highlight what
// needs attention", "What should I investigate first in expenses?", "Compare performance across A
// and B", "Tell me about the data source …") or of the whole workspace ("What should a business like
// mine monitor first?"): for each source its size, the period it covers, its main measures with their
// totals and latest monthly change, its top categories, its empty cells and what the insight rules
// find in it. Never prints records. None when the question is not such a request.
std::optional<AnalystAnswer> answer_dataset_summary(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms);

}  // namespace halvex
