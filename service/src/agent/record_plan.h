#pragma once

#include <optional>
#include <string>

#include "agent/question_intent.h"
#include "agent/record_query.h"

namespace halvex {

// How a question about records will be computed over one source, or why it cannot be.
struct RecordPlan {
    const DatasetSource* source = nullptr;
    QuestionIntent intent;
    RowSelection selection;
    std::optional<std::size_t> measure;   // numeric column to add up (total, average, top, trend, overview)
    std::optional<std::size_t> group;     // text column to rank (top, overview)
    std::optional<std::size_t> distinct;  // count distinct values of this column instead of rows
    std::string subject;                  // what one row is, in the plural: "orders", "records"
    std::string problem;                  // why the question cannot be answered from this source; empty when it can
};

RecordPlan plan_record_query(const DatasetSource& source, const Words& question, QuestionIntent intent,
                             const std::optional<DatePeriod>& period);

// "order" -> "orders", "category" -> "categories".
std::string plural(const std::string& word);

}  // namespace halvex
