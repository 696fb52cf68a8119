#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/question_words.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Whether the words could ask about one field; the records decide (answer_field_description).
bool may_ask_about_a_field(const Words& words);

// Answers a question about one field of a named source, the field's name between quotation marks
// ("In sales_orders, analyse \"amount\": distribution, …"): its kind and empty cells, then for
// numbers the range, average, median, middle half and unusual values; for dates the span and the
// records per month with the latest change; for text the distinct values, the most frequent ones
// and whether one value dominates. Never prints records. None when the question is not about a
// field of a source it names.
std::optional<AnalystAnswer> answer_field_description(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms);

}  // namespace halvex
