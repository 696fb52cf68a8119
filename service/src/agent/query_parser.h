#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/analyst_query.h"

namespace halvex {

// A question the analyst asks back instead of guessing: each option is a complete question the user
// can send as it is.
struct Clarification {
    std::string question;
    std::vector<std::string> options;
};

// The outcome of reading one question about the records: a query, or a clarification, or the words
// that could not be used (never a query that silently leaves them out).
struct ParsedQuestion {
    const DatasetSource* source = nullptr;
    std::optional<AnalystQuery> query;
    std::optional<Clarification> clarification;
    std::vector<std::string> unused_words;
    std::string problem;  // a plain reason the question cannot be answered from this source
};

class QuestionText;

// The source a question is most likely about: the one whose name, columns and values it names most,
// the larger on a tie; none when no source holds rows.
const DatasetSource* choose_source(const OrganisationRecords& records, const QuestionText& text);

// Reads a question into a query over the organisation's records. `previous` is the conversation's
// last query: a follow-up that changes only the period, measure, a filter or the grouping reuses it.
ParsedQuestion parse_question(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms,
                              const std::optional<AnalystQuery>& previous);

}  // namespace halvex
