/*
 * Works out what a conversation brings into a question and what it keeps afterwards; a "measure"
 * key is what tells a kept query from an object that holds only a dataset.
 */
#include "agent/chat/conversation_focus.h"

#include "agent/execution/attached_profile.h"

namespace halvex {

ConversationFocus focus_of(const nlohmann::json& kept, const std::string& context) {
    ConversationFocus focus;
    if (kept.is_object() && kept.contains("measure")) focus.last_query = kept;
    if (kept.is_object() && kept.value("dataset", nlohmann::json()).is_string()) focus.dataset = kept["dataset"].get<std::string>();
    std::string imported = latest_imported_dataset(context);
    // Importing the conversation's current dataset again changes nothing here, so a follow-up
    // keeps its base query.
    if (!imported.empty() && imported != focus.dataset) {
        focus.dataset = imported;
        focus.last_query = nullptr;  // a new dataset: the last query was about another one
    }
    return focus;
}

nlohmann::json focus_after(const AnalystAnswer& answer, const ConversationFocus& before) {
    if (answer.query.is_object() && answer.query.contains("measure")) return answer.query;
    std::string dataset = answer.dataset.empty() ? before.dataset : answer.dataset;
    return dataset.empty() ? nlohmann::json() : nlohmann::json{{"dataset", dataset}};
}

}  // namespace halvex
