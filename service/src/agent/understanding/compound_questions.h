#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/analyst_query.h"
#include "datasets/organisation_records.h"

namespace halvex {

// A question of two parts joined by "and": "top 5 customers and their average order", "how many
// tickets were opened in March and what was the average resolution time", "total sessions and total
// signups in May".
struct CompoundParts {
    std::string first, second;
    bool refers_back = false;  // the second part speaks of the first one's groups ("their", "they", "those")
    bool shares_tail = false;  // the second part starts with a measure, so a period it names holds for both
    bool stands_alone = false; // each part is a whole question ("the cheapest and the most expensive items")
};

// Splits at an "and" followed by a question word, a pronoun pointing back or a measure word, or
// between two superlatives of one noun ("the cheapest and the most expensive items in Milan" asks
// for the cheapest items in Milan and the most expensive ones); none when the question has no such
// joint or either side is empty.
std::optional<CompoundParts> compound_parts(const std::string& question);

// Answers both parts against one dataset, each with its own figures and interpretation line; the
// second part builds on the first (its conditions and period), and "their" narrows it to the first
// part's ranked groups. None when either part does not read as a query on its own, so that the whole
// question is read as one.
std::optional<AnalystAnswer> answer_compound(const CompoundParts& parts, const OrganisationRecords& records, std::int64_t now_ms,
                                             const std::optional<AnalystQuery>& previous, const std::string& conversation_dataset);

}  // namespace halvex
