#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "agent/planning/analyst_model_settings.h"
#include "agent/planning/planned_query_check.h"
#include "datasets/organisation_records.h"

namespace halvex {

// A question the analyst could not read itself, as the model is asked to plan it.
struct PlanInput {
    const std::string& question;
    const OrganisationRecords& records;
    const nlohmann::json& previous_query;       // the conversation's last query, or null
    const std::string& conversation_dataset;    // empty before the conversation has one
    std::int64_t now_ms = 0;
};

// What came of asking the model: the checked plan (a query, a question back, or a problem) and
// exactly what left this machine.
struct ModelPlan {
    PlanCheck check;
    std::string failure;  // why no query came of it, as a sentence for the person; empty with a query
    // {host, model, question, today, lastQuery, datasets, columnNames, sampleValues}
    nlohmann::json sent;
};

// Lets the configured language model plan a query, and nothing else: one chat-completions request
// carries the query's JSON schema (as the required response format, temperature 0), the datasets'
// planning schema, the conversation's last query, today's date and the question; the reply is read
// only by check_planned_query, so model text never reaches SQL, figures or links.
class ModelPlanner {
public:
    explicit ModelPlanner(AnalystModelSettings settings) : m_settings(std::move(settings)) {}

    ModelPlan plan(const PlanInput& input) const;
    const AnalystModelSettings& settings() const { return m_settings; }

private:
    AnalystModelSettings m_settings;
};

}  // namespace halvex
