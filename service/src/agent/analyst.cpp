/*
 * Answers one question by trying sources in a fixed order: a reply that needs a person, files
 * attached to the request, a report, then the handler for the recognised intent. The work that
 * reads the workspace runs as steps through StepRunner, which counts and times them and tells the
 * observer about them when tools are on. Record questions may take a second step that adds a
 * comparison with the previous period. A stopped run gives no answer once its steps are over, and
 * knowledge citations are added last.
 */
#include "agent/analyst.h"

#include <chrono>
#include <exception>

#include "agent/attached_file_answers.h"
#include "agent/column_finder.h"
#include "agent/person_questions.h"
#include "agent/question_intent.h"
#include "agent/record_answers.h"
#include "agent/report_answer.h"
#include "agent/workspace_answers.h"

namespace halvex {

namespace {

const std::string query_records = "query_records";
const std::string compare_periods = "compare_periods";
const std::string list_data_sources = "list_data_sources";
const std::string workspace_profile = "workspace_profile";
const std::string plan_usage = "plan_usage";

// Runs the steps of one answer, reporting them in agent mode and keeping to the step budget.
class StepRunner {
public:
    StepRunner(const AnalystRequest& request, AnalystObserver& observer) : m_request(request), m_observer(observer) {}

    // At least one step is allowed even when max_iterations is zero or negative. With a limit of
    // 1, the count is already 1 after the first step, so no second one starts. run() does not
    // check this itself; callers must ask first.
    bool may_run_another() const { return m_steps < std::max(1, m_request.max_iterations) && !m_observer.stopped(); }
    bool stopped() const { return m_observer.stopped(); }

    // Catches the failure so that tool_finished is reported with its time and message before the
    // error goes on to the caller. It is thrown again as std::runtime_error, so the caller sees
    // the message but not the original exception type.
    template <class Work>
    void run(const std::string& tool, Work&& work) {
        ++m_steps;
        auto started = std::chrono::steady_clock::now();
        if (m_request.with_tools) m_observer.tool_started(tool);
        std::string error;
        try {
            work();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (m_request.with_tools) m_observer.tool_finished(tool, error.empty(), elapsed, error);
        if (!error.empty()) throw std::runtime_error(error);
    }

    void found(const AgentFinding& finding, const std::string& tool) {
        if (m_request.with_tools) m_observer.finding(finding, tool);
    }

private:
    const AnalystRequest& m_request;
    AnalystObserver& m_observer;
    int m_steps = 0;
};

// The first step fills answer, plan and records by reference. The plan has to outlive that step
// because the comparison is computed from it.
AnalystAnswer answer_from_records(const Words& words, QuestionIntent intent, const AnalystRequest& request,
                                  const AnalystWorkspace& workspace, StepRunner& steps) {
    AnalystAnswer answer;
    std::optional<RecordPlan> plan;
    OrganisationRecords records;
    steps.run(query_records, [&] {
        records = workspace.records();
        const DatasetSource* source = choose_source(records, words);
        if (!source) {
            answer = answer_cannot("", records);
            return;
        }
        plan = plan_record_query(*source, words, intent, period_named_in(words, request.now_ms));
        if (!plan->problem.empty()) {
            answer = answer_cannot(plan->problem, records);
            return;
        }
        answer = answer_record_query(*plan);
        answer.source_names.push_back(source->name);
    });
    // Without a usable plan there is nothing to compare. The comparison is an extra for agent
    // mode, so it is also dropped when the budget is spent or the run was stopped.
    if (!plan || !plan->problem.empty() || !request.with_tools || !steps.may_run_another()) return answer;
    std::optional<Comparison> change;
    steps.run(compare_periods, [&] { change = compare_with_previous(*plan); });
    if (!change) return answer;
    steps.found(change->finding, compare_periods);
    answer.findings.push_back(change->finding);
    // The sentence joins the first paragraph: "A.\n\nB" becomes "A. change\n\nB". Text with a
    // single paragraph gets it at the end.
    std::size_t first_break = answer.markdown.find("\n\n");
    answer.markdown.insert(first_break == std::string::npos ? answer.markdown.size() : first_break, " " + change->sentence);
    // rich_response is null for an answer without figures, and then has no component list to
    // extend.
    if (answer.rich_response.is_object()) answer.rich_response["components"].push_back(change->component);
    return answer;
}

}  // namespace

const std::vector<std::string>& analyst_tools() {
    static const std::vector<std::string> tools = {query_records, compare_periods, list_data_sources, workspace_profile, plan_usage};
    return tools;
}

std::optional<AnalystAnswer> run_analyst(const AnalystRequest& request, const AnalystWorkspace& workspace, AnalystObserver& observer) {
    Words words = words_of(request.question);
    // Comes before the step runner exists, so such a reply uses no step and reports no tool.
    if (auto asked = answer_needing_a_person(words, request.question)) return asked;
    QuestionIntent intent = intent_of(words);
    StepRunner steps(request, observer);
    AnalystAnswer answer;
    // Files attached without saving are answered from their profiles, never from stored records.
    if (auto attached = answer_from_attached_files(request.question, request.context)) return *attached;
    if (asks_for_report(words)) steps.run("create_report", [&] { answer = answer_report_request(words, request, workspace); });
    else switch (intent.intent) {
        case Intent::sources: steps.run(list_data_sources, [&] { answer = answer_sources(workspace.records()); }); break;
        case Intent::plan_usage: steps.run(plan_usage, [&] { answer = answer_plan_usage(workspace.usage()); }); break;
        case Intent::workspace: steps.run(workspace_profile, [&] { answer = answer_workspace(workspace.workspace_context()); }); break;
        // An unrecognised question still loads the records, since answer_cannot builds its reply
        // from them.
        case Intent::unknown: steps.run(list_data_sources, [&] { answer = answer_cannot("", workspace.records()); }); break;
        default: answer = answer_from_records(words, intent, request, workspace, steps);
    }
    // Checked after the work, so an answer finished during a stop is discarded rather than
    // returned.
    if (steps.stopped()) return std::nullopt;
    // The citation lookup is optional and is called only when one was supplied.
    if (workspace.knowledge_citations)
        for (std::string& name : workspace.knowledge_citations(request.question)) answer.source_names.push_back(std::move(name));
    return answer;
}

}  // namespace halvex
