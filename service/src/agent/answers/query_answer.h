#pragma once

#include "agent/answers/analyst_answer.h"
#include "agent/understanding/analyst_query.h"
#include "agent/understanding/query_parser.h"
#include "datasets/dataset_table.h"

namespace halvex {

// A question back: the question, its options as a list, and the "choice" interaction whose options
// are complete questions.
AnalystAnswer clarification_answer(const Clarification& clarification);

// How much of the source the figures rest on, said with every figure when only part of its rows
// are stored: " (based on the first 300 of 1,000 rows)"; empty when all rows are stored.
std::string partial_note(const DatasetSource& source);

// One condition in words: "region North", "amount over 500".
std::string filter_text(const QueryFilter& filter, const DatasetSource& source);
// What the query computes, as a title: "Number of orders", "Total amount".
std::string measure_title(const AnalystQuery& query, const DatasetSource& source);

// What the query selects, in words: "orders with region empty, all dates, in sales_orders".
std::string query_scope(const AnalystQuery& query, const DatasetSource& source);

// Whether the query yields one figure (no groups, no list of records).
bool reads_one_figure(const AnalystQuery& query);

// The query's figure in its period against the comparison period (a named one, else the span before):
// a sentence for the answer, a finding and a metric for the structured result.
struct Comparison {
    double now = 0, before = 0;
    std::string sentence;
    AgentFinding finding;
    nlohmann::json component;
};
Comparison compare_periods(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table);

// Runs the query over the table and writes the answer: the figure (or table of groups or records),
// one line of interpretation, the comparison when the query asks for one, and the structured result
// carrying the query under "query". `lead` opens the interpretation line (what a follow-up changed,
// which dataset or file answered).
AnalystAnswer answer_query(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table, const std::string& lead = "");

}  // namespace halvex
