#pragma once

#include <nlohmann/json.hpp>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "agent/understanding/question_words.h"

namespace halvex {

// The calendar month of the newest date in the column: the period a source's latest change is
// measured in; none when the column holds no date.
std::optional<DatePeriod> latest_month(const DatasetSource& source, std::size_t date_column);

// Whether the question asks for a report to be made ("create a report from my latest sales data").
bool asks_for_report(const Words& words);

// The structured result of a report over the chosen source: the overview's figures, tables and
// charts, the latest month-over-month change, key insights and recommended next steps, all computed
// from the stored records. Null when there is no data to report on.
nlohmann::json build_report(const Words& words, const AnalystRequest& request, const OrganisationRecords& records);

// Builds the report, saves it through the workspace and says so with its title; without data, says
// what to import instead.
AnalystAnswer answer_report_request(const Words& words, const AnalystRequest& request, const AnalystWorkspace& workspace);

}  // namespace halvex
