#pragma once

#include "agent/understanding/question_text.h"

namespace halvex {

// How many words at the start of the question only open a reply ("ok", "so", "right"): they say
// nothing about the records.
std::size_t opening_words(const QuestionText& text);

// Whether the question points back at the last answer: "how many of them are urgent?", "their
// average distance", "how many people is that?", "how far is that per trip?".
bool points_back(const QuestionText& text);

// Whether a question reads as a change to the previous one ("what about the South?", "and by region?",
// "only Footwear", "ok, and in Lisbon?") rather than a question of its own.
bool reads_as_follow_up(const QuestionText& text);

}  // namespace halvex
