#pragma once

#include <cstddef>

#include "agent/question_words.h"

namespace halvex {

// What a question asks the analyst to do.
enum class Intent { count, total, average, top, trend, overview, sources, plan_usage, workspace, unknown };

struct QuestionIntent {
    Intent intent = Intent::unknown;
    std::size_t top_n = 5;  // for Intent::top
};

QuestionIntent intent_of(const Words& words);

// Whether the intent computes figures from the stored records.
bool reads_records(Intent intent);

}  // namespace halvex
