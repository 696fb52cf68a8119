#pragma once

#include "agent/question_words.h"

namespace halvex {

// Questions answered from the workspace's settings rather than its records.
enum class Intent { sources, plan_usage, workspace, records };

struct QuestionIntent {
    Intent intent = Intent::records;
};

QuestionIntent intent_of(const Words& words);

// Whether the question asks for an action outside the data ("draft an email", "send the report").
bool asks_for_action(const Words& words);

}  // namespace halvex
