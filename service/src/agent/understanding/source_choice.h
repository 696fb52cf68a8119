#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "agent/understanding/query_parser.h"

namespace halvex {

// A question read against the dataset it is answered from.
struct SourceReading {
    ParsedQuestion parsed;               // no source when no dataset holds rows
    std::string lead;                    // says that another dataset than the conversation's answers; empty otherwise
    std::optional<Clarification> which;  // several datasets fit equally and the question names none of them
};

// Chooses the dataset for a question, keeping to one dataset per conversation:
// - a follow-up builds on the last query, on its dataset; so does a question that names nothing of
//   any dataset and nothing to compute ("what's the change in percent?");
// - a dataset the question names (its name or its record noun, "orders") answers it;
// - otherwise the conversation's dataset answers whatever it can answer;
// - otherwise the datasets that name the most of the question's words (schema linking) are tried; one
//   that reads the question answers it, several that read it (or ask about it) are asked back as a
//   choice. A question that names nothing of any dataset is asked back when several can compute it.
// Answering from another dataset than the conversation's is said in `lead`, never done silently.
SourceReading read_against_sources(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms,
                                   const std::optional<AnalystQuery>& previous, const std::string& conversation_dataset);

// The question with the dataset named at its end ("Total amount in expenses"), so that it reads
// against that dataset alone; for offering it as a choice.
std::string question_naming(const std::string& question, const std::string& dataset);

// Whether the question names the source: all words of its name in a row, or its record noun.
bool question_names_source(const QuestionText& text, const DatasetSource& source);

}  // namespace halvex
