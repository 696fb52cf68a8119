#pragma once

#include <string>
#include <vector>

#include "agent/understanding/question_words.h"

namespace halvex {

// Questions answered from the workspace's settings rather than its records.
enum class Intent { sources, plan_usage, workspace, action, records };

// How well a reading fits a question. A keyword alone is the weakest sign; matches with the data
// outrank it; a phrase about the user's own settings ("what plan am I on") outranks a plain data
// match; naming the thing itself ("Halvex plan", a dataset's name) outranks everything.
enum class Fit { none = 0, keyword = 1, data = 2, phrase = 3, named = 4 };

// One way to read a question as being about the workspace's settings, with the words that made it.
struct KeywordReading {
    Intent intent = Intent::records;
    Fit fit = Fit::none;
    std::vector<std::string> words;  // the question's words (as in Words) that triggered it
};

// The settings readings that fit at all, strongest first (sources before plan before workspace on a
// tie); none for a plain question about records.
std::vector<KeywordReading> keyword_readings(const Words& words);

// What a settings reading answers with, for a question back: "your Halvex plan and AI usage".
std::string what_it_reads(Intent intent);

// A complete question that reads only as this intent, for offering it as a choice.
std::string question_for(Intent intent);

// Whether the question asks for an action outside the data ("draft an email", "send the report").
bool asks_for_action(const Words& words);

}  // namespace halvex
