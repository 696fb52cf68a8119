#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/understanding/analyst_query.h"
#include "agent/understanding/follow_up_reading.h"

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
    std::optional<AnalystQuery> base;  // the earlier query a follow-up changed; none for a question of its own
    bool names_a_measure = false;      // the question itself says what to compute (a count, a total, a grouping)
    std::string learned_note;  // which of the organisation's learned words the reading used; empty when none
    std::string spelling_note;  // which misspelt words were read as which ("Read "Suport" as "Support".")
};

class QuestionText;

// How much of a source the question names (schema linking): its name, columns and category values,
// the name counting most; 0 when it names nothing of it.
int source_fit(const DatasetSource& source, const QuestionText& text);

// The source a question is most likely about: the one whose name, columns and values it names most,
// the larger on a tie; none when no source holds rows.
const DatasetSource* choose_source(const OrganisationRecords& records, const QuestionText& text);

// Reads a question into a query over one source. With a `base` (the conversation's last query on this
// source) the question changes it: a named period, measure or grouping replaces the kept one, a
// condition on an already filtered column replaces that column's condition, one on a new column is
// added. A follow-up without a base that names nothing to compute is asked back.
ParsedQuestion parse_question_about(const std::string& question, const DatasetSource& source, std::int64_t now_ms,
                                    const std::optional<AnalystQuery>& base);

// Reads a question into a query over the organisation's records. `previous` is the conversation's
// last query: a follow-up that changes only the period, measure, a filter or the grouping reuses it.
ParsedQuestion parse_question(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms,
                              const std::optional<AnalystQuery>& previous);

}  // namespace halvex
