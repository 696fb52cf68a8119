#pragma once

#include <optional>
#include <string>

#include "agent/analyst_answer.h"

namespace halvex {

// Sample rows an answer may show at most, and only when the question asks for examples.
inline constexpr std::size_t max_sample_rows_shown = 3;

// Answers a question about files attached for a temporary analysis from their profiles alone — never
// from stored records — naming the fields the question mentions, else summarising each file. None
// when the context describes no attached file.
std::optional<AnalystAnswer> answer_from_attached_files(const std::string& question, const std::string& context);

}  // namespace halvex
