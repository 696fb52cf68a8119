#include "agent/chat/analyst.h"

#include <chrono>
#include <exception>

#include "agent/answers/attached_file_answers.h"
#include "agent/execution/attached_profile.h"
#include "agent/answers/change_explainer.h"
#include "agent/understanding/data_fit.h"
#include "agent/understanding/compound_questions.h"
#include "agent/answers/data_itself_answers.h"
#include "agent/answers/dataset_summary.h"
#include "agent/answers/field_description.h"
#include "agent/understanding/follow_up_change.h"
#include "agent/answers/insight_investigation.h"
#include "agent/answers/knowledge_passages.h"
#include "agent/planning/model_plan_answer.h"
#include "agent/answers/person_questions.h"
#include "agent/answers/product_help.h"
#include "agent/answers/query_answer.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_intent.h"
#include "agent/understanding/question_text.h"
#include "agent/answers/report_answer.h"
#include "agent/understanding/source_choice.h"
#include "agent/answers/workspace_answers.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

const std::string query_records = "query_records";
const std::string compare_periods_tool = "compare_periods";
const std::string list_data_sources = "list_data_sources";
const std::string workspace_profile = "workspace_profile";
const std::string plan_usage = "plan_usage";
const std::string explain_change_tool = "explain_change";

// Runs the steps of one answer, reporting them in agent mode and keeping to the step budget.
class StepRunner {
public:
    StepRunner(const AnalystRequest& request, AnalystObserver& observer) : m_request(request), m_observer(observer) {}

    bool may_run_another() const { return m_request.with_tools && m_steps < std::max(1, m_request.max_iterations) && !m_observer.stopped(); }
    bool stopped() const { return m_observer.stopped(); }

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

// One question on its way through the answerers.
struct Turn {
    const AnalystRequest& request;
    const AnalystWorkspace& workspace;
    StepRunner& steps;
    Words words;
    std::optional<OrganisationRecords> loaded = {};

    // The organisation's records, read once per question.
    const OrganisationRecords& records() {
        if (!loaded) loaded = workspace.records();
        return *loaded;
    }
};

// Each answerer answers the question or passes (none); the first that answers wins.
using Answerer = std::optional<AnalystAnswer> (*)(Turn&);

// Changes to data and credentials for a new system need the person first: an approval or a setup form.
std::optional<AnalystAnswer> needing_a_person(Turn& turn) { return answer_needing_a_person(turn.words, turn.request.question); }

// Files attached without saving are answered from their own rows (or profiles), never from stored records.
std::optional<AnalystAnswer> about_attached_files(Turn& turn) {
    std::optional<AnalystAnswer> answer;
    if (attached_profiles(turn.request.context).empty()) return answer;
    turn.steps.run(query_records, [&] { answer = answer_from_attached_files(turn.request.question, turn.request.context, turn.request.files, turn.request.now_ms); });
    return answer;
}

std::optional<AnalystAnswer> report_request(Turn& turn) {
    if (!asks_for_report(turn.words)) return std::nullopt;
    AnalystAnswer answer;
    turn.steps.run("create_report", [&] { answer = answer_report_request(turn.words, turn.request, turn.workspace); });
    return answer;
}

std::optional<AnalystAnswer> investigation(Turn& turn) {
    auto title = investigated_insight_title(turn.request.question);
    if (!title) return std::nullopt;
    AnalystAnswer answer;
    turn.steps.run(query_records, [&] {
        std::optional<Insight> insight = turn.workspace.insight_titled ? turn.workspace.insight_titled(*title) : std::nullopt;
        answer = investigate_insight(*title, insight, turn.records());
    });
    return answer;
}

AnalystAnswer unused_words_answer(const std::vector<std::string>& words, const OrganisationRecords& records) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "\"" : ", \"") + words[i] + "\"";
    return answer_cannot("I couldn't use " + list + " of your question, so I haven't computed a figure that would leave " +
                             (words.size() == 1 ? "it" : "them") + " out. Could you rephrase it with the names of your columns or values?",
                         records);
}

// Questions about a dataset itself: its columns, what it can answer, the period it covers.
std::optional<AnalystAnswer> about_the_data_itself(Turn& turn) {
    if (asks_about_the_data_itself(turn.words) == DataItself::none) return std::nullopt;
    std::optional<AnalystAnswer> answer;
    turn.steps.run(query_records, [&] {
        answer = answer_about_the_data_itself(turn.request.question, turn.records(), turn.request.conversation_dataset);
    });
    return answer;
}

// The Web UI's own prompts about a named source or one of its fields, summarised without printing records.
std::optional<AnalystAnswer> about_a_source(Turn& turn) {
    if (!may_ask_about_a_field(turn.words) && !may_ask_for_summary(turn.words)) return std::nullopt;
    std::optional<AnalystAnswer> answer;
    turn.steps.run(query_records, [&] {
        const OrganisationRecords& records = turn.records();
        answer = answer_field_description(turn.request.question, records, turn.request.now_ms);
        if (!answer) answer = answer_dataset_summary(turn.request.question, records, turn.request.now_ms);
    });
    return answer;
}

// Questions the knowledge documents answer, quoting the passage; the records answer first when they can.
std::optional<AnalystAnswer> from_knowledge(Turn& turn) {
    if (!turn.workspace.knowledge_citations || !turn.workspace.knowledge_text) return std::nullopt;
    std::vector<KnowledgeText> documents;
    for (const std::string& name : turn.workspace.knowledge_citations(turn.request.question))
        if (auto text = turn.workspace.knowledge_text(name)) documents.push_back({name, std::move(*text)});
    if (documents.empty()) return std::nullopt;
    const OrganisationRecords& records = turn.records();
    if (parse_question(turn.request.question, records, turn.request.now_ms, query_from_json(turn.request.previous_query, records)).query) return std::nullopt;
    return answer_from_knowledge(turn.request.question, documents);
}

// How to use the product itself: adding data or documents, inviting people.
std::optional<AnalystAnswer> product_help(Turn& turn) { return answer_product_help(turn.words); }

// A settings answer: the sources, the plan and usage, the workspace, or a declined action.
AnalystAnswer answer_reading(Intent intent, Turn& turn) {
    AnalystAnswer answer;
    switch (intent) {
        case Intent::sources: turn.steps.run(list_data_sources, [&] { answer = answer_sources(turn.records()); }); break;
        case Intent::plan_usage: turn.steps.run(plan_usage, [&] { answer = answer_plan_usage(turn.workspace.usage()); }); break;
        case Intent::workspace: turn.steps.run(workspace_profile, [&] { answer = answer_workspace(turn.workspace.workspace_context()); }); break;
        default:
            // Requests for actions outside the data ("draft an email") are declined, not read as queries.
            turn.steps.run(list_data_sources, [&] {
                answer = answer_cannot("I can't do that: I only read and analyse your workspace's data, I don't write, send or change anything.",
                                       turn.records());
            });
    }
    return answer;
}

// A question the analyst could not read into a complete query goes to the configured model, which may
// only plan one; `own` is the analyst's own question back or decline, kept when the plan is unusable.
AnalystAnswer planned_by_model(Turn& turn, AnalystAnswer own) {
    AnalystAnswer answer;
    turn.steps.run(query_records, [&] {
        const AnalystRequest& request = turn.request;
        ModelPlan plan = turn.workspace.model_planner->plan({request.question, turn.records(), request.previous_query, request.conversation_dataset, request.now_ms});
        answer = answer_from_model_plan(plan, turn.workspace.model_planner->settings().model, std::move(own));
    });
    return answer;
}

// Questions about the stored records: read into a query against the conversation's dataset (or the
// one the question fits), run as SQL, answered with its interpretation.
AnalystAnswer from_records(Turn& turn) {
    AnalystAnswer answer;
    SourceReading reading;
    std::unique_ptr<DatasetTable> table;
    turn.steps.run(query_records, [&] {
        const OrganisationRecords& records = turn.records();
        auto previous = query_from_json(turn.request.previous_query, records);
        reading = read_against_sources(turn.request.question, records, turn.request.now_ms, previous, turn.request.conversation_dataset);
        const ParsedQuestion& parsed = reading.parsed;
        if (!parsed.source) answer = answer_cannot("", records);
        else if (reading.which) answer = clarification_answer(*reading.which);
        else if (parsed.clarification) answer = clarification_answer(*parsed.clarification);
        else if (!parsed.problem.empty()) answer = answer_cannot(parsed.problem, records);
        else if (!parsed.unused_words.empty()) answer = unused_words_answer(parsed.unused_words, records);
        if (parsed.source && !reading.which) answer.dataset = parsed.source->name;
        if (!parsed.query) return;
        std::string lead = parsed.base ? follow_up_change(*parsed.base, *parsed.query, *parsed.source) : "";
        for (const std::string& before : {parsed.learned_note, parsed.spelling_note, reading.lead})
            if (!before.empty()) lead = before + (lead.empty() ? "" : " " + lead);
        table = std::make_unique<DatasetTable>(*parsed.source);
        if (!parsed.query->explain_change) answer = answer_query(*parsed.query, *parsed.source, *table, lead);
        answer.dataset = parsed.source->name;
    });
    const ParsedQuestion& parsed = reading.parsed;
    if (!parsed.query && turn.workspace.model_planner && !turn.records().sources.empty()) return planned_by_model(turn, std::move(answer));
    if (!parsed.query) return answer;
    const AnalystQuery& query = *parsed.query;
    if (query.explain_change) {
        turn.steps.run(explain_change_tool, [&] { answer = explain_change(query, *parsed.source, *table); });
        answer.dataset = parsed.source->name;
        for (const AgentFinding& finding : answer.findings) turn.steps.found(finding, explain_change_tool);
        return answer;
    }
    for (const AgentFinding& finding : answer.findings) turn.steps.found(finding, query_records);
    // In agent mode a single figure over a period is also set against the period before.
    if (query.compare || !query.period || !reads_one_figure(query) || !turn.steps.may_run_another()) return answer;
    std::optional<Comparison> change;
    turn.steps.run(compare_periods_tool, [&] { change = compare_periods(query, *parsed.source, *table); });
    turn.steps.found(change->finding, compare_periods_tool);
    answer.findings.push_back(change->finding);
    std::size_t first_break = answer.markdown.find("\n\n");
    answer.markdown.insert(first_break == std::string::npos ? answer.markdown.size() : first_break, " " + change->sentence);
    answer.rich_response["components"].push_back(change->component);
    return answer;
}

// A question of two parts ("top 5 customers and their average order"): both parts answered, each with
// its own evidence; passes when either part does not read on its own.
std::optional<AnalystAnswer> compound_question(Turn& turn) {
    auto parts = compound_parts(turn.request.question);
    if (!parts) return std::nullopt;
    std::optional<AnalystAnswer> answer;
    turn.steps.run(query_records, [&] {
        const OrganisationRecords& records = turn.records();
        answer = answer_compound(*parts, records, turn.request.now_ms, query_from_json(turn.request.previous_query, records),
                                 turn.request.conversation_dataset);
    });
    return answer;
}

// The settings readings and the records reading of a question, ranked by how well each fits: the
// stronger one answers, and a settings reading that fits exactly as well as the data is asked back
// as a choice between the two.
std::optional<AnalystAnswer> ranked_readings(Turn& turn) {
    std::vector<KeywordReading> readings = keyword_readings(turn.words);
    bool follows_up = !turn.request.previous_query.is_null() && reads_as_follow_up(QuestionText(turn.request.question));
    if (!readings.empty() && !follows_up) {
        const OrganisationRecords& records = turn.records();
        DataFit fit = data_fit(records, turn.request.question);
        for (const KeywordReading& reading : readings) {
            DataFit on_words = data_fit_on_words(records, turn.request.question, reading.words);
            Fit data = std::max(fit.fit, on_words.fit);
            if (reading.fit > data) return answer_reading(reading.intent, turn);
            if (reading.fit == data && reading.intent != Intent::action && reading.fit >= Fit::phrase) {
                bool on_the_words = !on_words.question.empty();
                const std::string& dataset = on_the_words ? on_words.dataset : fit.dataset;
                std::string data_option = on_the_words ? on_words.question : question_naming(turn.request.question, dataset);
                return clarification_answer({"Do you mean your data in " + dataset + ", or " + what_it_reads(reading.intent) + "?",
                                             {data_option, question_for(reading.intent)}});
            }
        }
    }
    return from_records(turn);
}

// The answerers in the order they are tried: prompts that say what they are come first, then the
// ranked readings of the question.
const std::vector<Answerer>& answerers() {
    static const std::vector<Answerer> list = {
        needing_a_person, about_attached_files, report_request, investigation, about_a_source, about_the_data_itself, product_help, from_knowledge,
        compound_question, ranked_readings,
    };
    return list;
}

}  // namespace

const std::vector<std::string>& analyst_tools() {
    static const std::vector<std::string> tools = {query_records, compare_periods_tool, explain_change_tool, list_data_sources, workspace_profile,
                                                   plan_usage};
    return tools;
}

std::optional<AnalystAnswer> run_analyst(const AnalystRequest& request, const AnalystWorkspace& workspace, AnalystObserver& observer) {
    StepRunner steps(request, observer);
    Turn turn{request, workspace, steps, words_of(request.question)};
    std::optional<AnalystAnswer> answer;
    for (Answerer answerer : answerers()) {
        answer = answerer(turn);
        if (answer || steps.stopped()) break;
    }
    if (steps.stopped() || !answer) return std::nullopt;
    return answer;
}

}  // namespace halvex
