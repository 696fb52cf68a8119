#pragma once

#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/question_words.h"
#include "datasets/organisation_records.h"

namespace halvex {

// What a question asks about a dataset itself rather than about its records' figures.
enum class DataItself { none, columns, what_to_ask, period };

// Reads "which columns does X have?", "what fields are in X", "what can I ask about X?", "what
// period does it cover?", "how far back does the data go", "first and last date"; none otherwise.
DataItself asks_about_the_data_itself(const Words& words);

// Answers such a question about the dataset it names, else the conversation's dataset, else the only
// one; several candidates are asked back. The columns with their kind, filled cells and examples;
// what can be asked, as questions built from its own columns; the first and last date of each date
// column (run as SQL over the dataset's table). None when the question is not such a question or no
// dataset holds rows.
std::optional<AnalystAnswer> answer_about_the_data_itself(const std::string& question, const OrganisationRecords& records,
                                                          const std::string& conversation_dataset);

}  // namespace halvex
