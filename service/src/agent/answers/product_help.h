#pragma once

#include <optional>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/question_words.h"

namespace halvex {

// Answers requests about using the product rather than the data: adding a data source (asked back
// as a choice between a file and a connected system), importing a file, adding a knowledge document
// and inviting team members. None for any other question.
std::optional<AnalystAnswer> answer_product_help(const Words& words);

}  // namespace halvex
