#pragma once

#include <string>

#include "agent/answers/analyst_answer.h"
#include "agent/planning/model_planner.h"

namespace halvex {

// "Sent to 127.0.0.1:11434 (llama3): your question, 9 column names, 34 sample values" for what a
// plan request carried (`sent` as ModelPlan keeps it).
std::string sent_line(const nlohmann::json& sent);

// The answer to a question the model planned. A checked query is run through the same engine as the
// analyst's own and its interpretation opens with "Understood by <model>."; a value the data does not
// hold is asked back with the closest ones; any other failure keeps `own` (the analyst's own question
// back or decline) and adds why the model's plan could not be used. Every one of them says what was
// sent and carries it in the structured result as "sentToModel".
AnalystAnswer answer_from_model_plan(const ModelPlan& plan, const std::string& model, AnalystAnswer own);

}  // namespace halvex
