#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "agent/answers/analyst_answer.h"

namespace halvex {

// A question back about one dataset that offered choices, answered by picking one of them.
struct ChosenOption {
    std::string asked;    // the question the analyst asked back about
    std::string chosen;   // the option picked
    std::string dataset;  // the dataset the question was read against
};

// What a conversation keeps after an answer (see focus_after), with the choices the answer offered
// about one dataset and the question they answer, so that the next question can be recognised as a pick.
nlohmann::json with_offered_choice(nlohmann::json kept, const std::string& question, const AnalystAnswer& answer);

// The option the question picks among those the conversation kept: the same text, in any letter case
// and with any white space around it. None when the question is not one of them.
std::optional<ChosenOption> chosen_option(const nlohmann::json& kept, const std::string& question);

}  // namespace halvex
