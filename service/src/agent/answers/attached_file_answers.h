#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/answers/analyst_answer.h"
#include "agent/execution/attached_file.h"

namespace halvex {

// Sample rows an answer may show at most, and only when the question asks for examples.
inline constexpr std::size_t max_sample_rows_shown = 3;

// Answers a question about files attached for a temporary analysis — never from stored records. When
// the file itself came with the question as delimited text, the question is read into a query and run
// over its rows like any dataset, with every filter and period. Otherwise only the profile is known:
// a figure over the whole file comes from it, and a question for part of the file (a filter, a period,
// a grouping) is declined rather than answered with a whole-file figure. Questions that are not about
// a figure name the fields they mention, else summarise each file. None when the context describes no
// attached file.
std::optional<AnalystAnswer> answer_from_attached_files(const std::string& question, const std::string& context,
                                                        const std::vector<AttachedFile>& files, std::int64_t now_ms);

}  // namespace halvex
