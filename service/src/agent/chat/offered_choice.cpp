/*
 * Remembers the options an answer offered and recognises the next question when it picks one.
 * with_offered_choice adds them under "offered" to the object kept for the conversation, and
 * chosen_option looks for them there on the next turn.
 */
#include "agent/chat/offered_choice.h"

#include "agent/understanding/question_words.h"

namespace halvex {

namespace {

// Trims surrounding whitespace and lowers the case, so " Net Sales\n" compares as "net sales";
// blank text becomes empty.
std::string compared_text(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return lower_case(text.substr(first, last - first + 1));
}

}  // namespace

nlohmann::json with_offered_choice(nlohmann::json kept, const std::string& question, const AnalystAnswer& answer) {
    const nlohmann::json& interaction = answer.interaction;
    if (answer.dataset.empty() || !kept.is_object() || !interaction.is_object() || interaction.value("kind", "") != "choice") return kept;
    nlohmann::json options = nlohmann::json::array();
    for (const nlohmann::json& option : interaction.value("options", nlohmann::json::array()))
        if (option.is_string()) options.push_back(option);
    // Only string options are kept, and without one there is nothing to pick, so no offer is
    // stored.
    if (options.empty()) return kept;
    kept["offered"] = {{"question", question}, {"dataset", answer.dataset}, {"options", options}};
    return kept;
}

std::optional<ChosenOption> chosen_option(const nlohmann::json& kept, const std::string& question) {
    if (!kept.is_object() || !kept.contains("offered") || !kept["offered"].is_object()) return std::nullopt;
    const nlohmann::json& offered = kept["offered"];
    // Each field's type is checked first, because get would throw on a value of another type.
    if (!offered.value("question", nlohmann::json()).is_string() || !offered.value("dataset", nlohmann::json()).is_string() ||
        !offered.value("options", nlohmann::json()).is_array())
        return std::nullopt;
    // The whole question must equal an option: "net sales" picks "Net Sales", but "net sales
    // please" does not. The first match wins and is returned in its offered spelling.
    std::string picked = compared_text(question);
    for (const nlohmann::json& option : offered["options"])
        if (option.is_string() && compared_text(option.get<std::string>()) == picked)
            return ChosenOption{offered["question"].get<std::string>(), option.get<std::string>(), offered["dataset"].get<std::string>()};
    return std::nullopt;
}

}  // namespace halvex
