#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "agent/answers/analyst_answer.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Questions this source can answer, phrased with its own names, as a Markdown list under a lead-in.
std::string examples_for(const DatasetSource& source);
// The organisation's data sources with their record counts; how to add data when there are none.
AnalystAnswer answer_sources(const OrganisationRecords& records);
// The plan and this month's token usage, from the usage summary record.
AnalystAnswer answer_plan_usage(const nlohmann::json& usage);
// The stored workspace description ("workspace_context"), or where to add one.
AnalystAnswer answer_workspace(const nlohmann::json& workspace_context);
// Says plainly that the data cannot answer, why when known, and what the analyst can do with the
// data there is (or what to import when there is none).
AnalystAnswer answer_cannot(const std::string& reason, const OrganisationRecords& records);

}  // namespace halvex
