/*
 * Turns a model's plan into the answer the user sees, by one of three routes: run the checked
 * query, ask back about a value, or keep the analyst's own answer. The routes meet at the end,
 * where what was sent is added to the text and to the structured result.
 */
#include "agent/planning/model_plan_answer.h"

#include "agent/answers/query_answer.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

std::string counted(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Keeps what was sent in the structured result, beside whatever it already holds.
void carry_sent(AnalystAnswer& answer, const nlohmann::json& sent) {
    // Setting a named member on a JSON string, number or array throws, so anything but an object
    // is replaced first.
    if (!answer.rich_response.is_object()) answer.rich_response = nlohmann::json::object();
    answer.rich_response["sentToModel"] = sent;
}

}  // namespace

std::string sent_line(const nlohmann::json& sent) {
    std::string line = "Sent to " + sent.value("host", std::string()) + " (" + sent.value("model", std::string()) + "): your question, " +
                       counted(sent.value("columnNames", std::size_t{0}), "column name", "column names") + ", " +
                       counted(sent.value("sampleValues", std::size_t{0}), "sample value", "sample values");
    // The planner stores null when there is no earlier query, so the test is for an object, not
    // for the member's presence.
    if (sent.value("lastQuery", nlohmann::json()).is_object()) line += ", the conversation's last query";
    return line;
}

AnalystAnswer answer_from_model_plan(const ModelPlan& plan, const std::string& model, AnalystAnswer own) {
    AnalystAnswer answer;
    const PlanCheck& check = plan.check;
    if (check.query) {
        DatasetTable table(*check.source);
        answer = answer_query(*check.query, *check.source, table, "Understood by " + model + ".");
        answer.query["understoodBy"] = model;
        answer.rich_response["query"]["understoodBy"] = model;
        answer.dataset = check.source->name;
    } else if (check.clarification) {
        answer = clarification_answer(*check.clarification);
        answer.dataset = check.source->name;
    } else {
        // The planner fills the failure text for a clarification too, but only this route shows
        // it.
        answer = std::move(own);
        answer.markdown += "\n\n" + plan.failure;
    }
    // Has to follow the branches, since each of them assigns the whole answer anew.
    answer.markdown += "\n\n" + sent_line(plan.sent) + ".";
    carry_sent(answer, plan.sent);
    return answer;
}

}  // namespace halvex
