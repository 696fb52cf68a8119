#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/answers/analyst_answer.h"
#include "agent/execution/attached_file.h"
#include "agent/planning/model_planner.h"
#include "datasets/organisation_records.h"
#include "insights/insight_store.h"

namespace halvex {

// What the analyst's tools read: each is called only when a step needs it.
struct AnalystWorkspace {
    std::function<OrganisationRecords()> records;
    std::function<nlohmann::json()> workspace_context;  // the "workspace_context" value, or null
    std::function<nlohmann::json()> usage;              // the plan and usage summary
    std::function<void(const nlohmann::json&)> save_report;  // keeps a structured result as a saved report
    // Names of the user's knowledge documents that match a question; none when not set.
    std::function<std::vector<std::string>(const std::string& question)> knowledge_citations;
    // The organisation's insight with this title, for investigations; may be empty (no insights).
    std::function<std::optional<Insight>(const std::string& title)> insight_titled = {};
    // The text of the user's knowledge document with this name (one the citations named); may be empty.
    std::function<std::optional<std::string>(const std::string& name)> knowledge_text = {};
    // The language model that may plan what the analyst cannot read itself; none when the deployment
    // configures no model or the organisation keeps everything on this machine.
    const ModelPlanner* model_planner = nullptr;
};

// Hears about each step as it happens; `stopped` ends the work early (the client has gone).
class AnalystObserver {
public:
    virtual ~AnalystObserver() = default;
    virtual void tool_started(const std::string& tool) = 0;
    virtual void tool_finished(const std::string& tool, bool ok, std::int64_t elapsed_ms, const std::string& error) = 0;
    virtual void finding(const AgentFinding& finding, const std::string& tool) = 0;
    virtual bool stopped() const = 0;
};

struct AnalystRequest {
    std::string question;
    std::int64_t now_ms = 0;
    bool with_tools = true;       // agent mode: report each step; chat mode: one silent pass
    int max_iterations = 6;       // tool steps allowed; the first step always runs
    std::string context;          // what the client sent beside the question (profiles of attached files)
    nlohmann::json previous_query = nullptr;  // the conversation's last query, for follow-ups; null without one
    std::string conversation_dataset = {};    // the dataset the conversation is about; empty before it has one
    std::vector<AttachedFile> files = {};      // files sent with the question (attached for this answer only)
};

// The tools the analyst can use, as announced in its plan.
const std::vector<std::string>& analyst_tools();

// Answers from the organisation's data only; none when stopped before the answer was complete.
std::optional<AnalystAnswer> run_analyst(const AnalystRequest& request, const AnalystWorkspace& workspace, AnalystObserver& observer);

}  // namespace halvex
