/*
 * Asks the configured model to turn a question into a query and checks what comes back. The
 * planner describes the user's datasets, notes in the result what will be sent, builds the request
 * from those same values, sends it and passes the reply text to the plan check. The note is made
 * before the call, so a failed call still leaves a result that tells what the request carried.
 */
#include "agent/planning/model_planner.h"

#include "agent/planning/chat_completions_client.h"
#include "agent/understanding/date_period.h"
#include "agent/planning/plan_json_schema.h"
#include "agent/planning/planning_schema.h"

namespace halvex {

namespace {

// These measure, condition and member names go out together with the schema from plan_json_schema,
// so a change to one side has to be carried over to the other.
const char* const planner_instructions =
    "You translate one question about the user's data into one query object. Reply with the query object only, as JSON "
    "matching the given schema; never with prose. Use only the datasets and columns listed, spelt exactly as listed, and "
    "take filter values from the listed values or from the question. measure: count (records), count_distinct (different "
    "values of measureColumn), sum, average, minimum, maximum (of the number column measureColumn), share (of all records, "
    "or of measureColumn's total), largest_record / smallest_record (records ranked by measureColumn), latest_records (by "
    "dateColumn). Text conditions (equals, not_equals, one_of, not_one_of, contains) use values; number conditions "
    "(greater, less, at_least, at_most, between) use numbers; is_empty and is_not_empty use neither. A period needs "
    "dateColumn and gives its first and last day (both included). groupBy groups by a column; grain groups by calendar "
    "buckets of dateColumn instead. limit keeps the top (or, with ascending, bottom) groups or records; 0 keeps all. "
    "compare also computes the period just before. When the question follows up on lastQuery, start from it.";

// The conversation's last query as the model reads it: the plan's members, its period as days.
nlohmann::json last_query_for_model(const nlohmann::json& previous) {
    if (!previous.is_object()) return nullptr;
    nlohmann::json plan = nlohmann::json::object();
    // Whatever else the earlier query holds stays behind, and a listed member it lacks is left out
    // rather than sent as null.
    for (const char* member : {"dataset", "measure", "measureColumn", "filters", "dateColumn", "groupBy", "grain", "ascending", "limit", "compare"})
        if (previous.contains(member)) plan[member] = previous[member];
    const nlohmann::json& period = previous.value("period", nlohmann::json());
    // The stored end is the first moment after the period, while the model is told that both days
    // are included, so one day is taken off: a period from 1 March up to 1 April goes out as 1 to
    // 31 March. A missing or non-integer bound sends no period at all.
    if (period.is_object() && period.value("start", nlohmann::json()).is_number_integer() && period.value("end", nlohmann::json()).is_number_integer())
        plan["period"] = {{"from", day_label(period["start"].get<std::int64_t>())}, {"to", day_label(period["end"].get<std::int64_t>() - one_day_ms)}};
    else
        plan["period"] = nullptr;
    return plan;
}

std::string sentence_of(std::string clause) {
    // toupper is undefined for negative values other than EOF, which a byte of a non-ASCII
    // character can be where char is signed; hence the cast.
    if (!clause.empty()) clause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clause[0])));
    return clause + ".";
}

}  // namespace

ModelPlan ModelPlanner::plan(const PlanInput& input) const {
    PlanningSchema schema = planning_schema(input.records, input.conversation_dataset);
    ModelPlan result;
    result.sent = {{"host", m_settings.host()},
                   {"model", m_settings.model},
                   {"question", input.question},
                   {"today", day_label(input.now_ms)},
                   {"lastQuery", last_query_for_model(input.previous_query)},
                   {"datasets", schema.datasets},
                   {"columnNames", schema.column_names},
                   {"sampleValues", schema.sample_values}};
    // Taken from the note itself, so the datasets and last query reported as sent are the ones the
    // model gets. The host and the two counts serve the answer's closing line and stay out of the
    // message.
    nlohmann::json about = {{"datasets", result.sent["datasets"]},
                            {"lastQuery", result.sent["lastQuery"]},
                            {"today", result.sent["today"]},
                            {"question", input.question}};
    // Streaming is off because complete_chat parses the body as one JSON object. The schema goes
    // along as the response format, and the reply is still checked afterwards.
    nlohmann::json request = {
        {"model", m_settings.model},
        {"temperature", 0},
        {"stream", false},
        {"messages", {{{"role", "system"}, {"content", planner_instructions}}, {{"role", "user"}, {"content", about.dump()}}}},
        {"response_format", {{"type", "json_schema"}, {"json_schema", {{"name", "analyst_query"}, {"strict", true}, {"schema", plan_json_schema()}}}}}};

    std::string lead = "I also asked " + m_settings.model + " (" + m_settings.host() + ") to plan this question, but could not use its answer: ";
    auto reply = complete_chat(m_settings, request);
    if (!reply) {
        result.failure = lead + reply.error().message;
        return result;
    }
    result.check = check_planned_query(*reply, input.records, input.question);
    // The check words its problem as a clause, so it gets a capital and a full stop here, whereas
    // complete_chat's messages are added as they are. A clarification without a query also passes
    // through here, and the answer then asks back instead of showing this text.
    if (!result.check.query) result.failure = lead + sentence_of(result.check.problem);
    return result;
}

}  // namespace halvex
