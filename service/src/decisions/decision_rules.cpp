/*
 * Turns one message or option, together with the conversation's stored JSON state, into a new
 * state plus either a decision to show or a request to run; it neither runs nor stores anything
 * itself. Asking parks the original message and file names in the state as pending_request, and a
 * later evaluation reads them back once the answer is understood, so the returned state has to be
 * handed in again next time. evaluate_request tries the text against an open question first and
 * treats it as a new request only when that fails or nothing is open.
 */
#include "decisions/decision_rules.h"

#include <algorithm>

#include "agent/understanding/question_words.h"
#include "core/utf8_cut.h"
#include "decisions/action_words.h"

namespace halvex {

namespace {

// These ids are written into the state and compared again in a later evaluation, so renaming one
// changes how questions that are already stored get read: an open question whose id is not
// file_usage is answered by the confirmation rules.
const std::string file_usage_question = "file_usage";
const std::string action_question = "action_confirmation";
// Option ids travel to the user with the decision and come back as the answer. They are matched
// exactly, before any wording is looked at.
const std::string use_for_answer = "usage:conversation";
const std::string use_for_analytics = "usage:organisational";
const std::string use_for_knowledge = "usage:knowledge";
const std::string proceed_option = "confirm:proceed";
const std::string cancel_option = "confirm:cancel";
// Limits only the quote shown in the confirmation; the message kept in pending_request is not cut.
constexpr std::size_t max_quoted_bytes = 200;

// Shared by both questions, each of which uses a part of it: usage_answer does not return proceed,
// and confirmation_answer returns only cancel, proceed or not_understood.
enum class Answer { not_understood, cancel, proceed, conversation, organisational, knowledge };

bool says_cancel(const Words& words) {
    return words.has_any({"cancel", "no", "stop", "abort", "nevermind", "nope", "refuse", "deny"});
}

// The first matching rule wins, so the order carries meaning. Refusals come before everything
// else, and negations come before the analytics words: "do not import it" contains both "not" and
// "import", and has to end as conversation rather than organisational.
Answer usage_answer(const std::string& text) {
    if (text == use_for_answer) return Answer::conversation;
    if (text == use_for_analytics) return Answer::organisational;
    if (text == use_for_knowledge) return Answer::knowledge;
    Words words = words_of(text);
    if (says_cancel(words)) return Answer::cancel;
    if (asks_to_keep_in_knowledge(words)) return Answer::knowledge;
    if (words.has_any({"not", "don", "dont", "never", "without"})) return Answer::conversation;
    if (asks_to_keep_in_analytics(words)) return Answer::organisational;
    if (words.has_any({"only", "just", "answer", "once", "temporary", "temporarily", "read", "look"})) return Answer::conversation;
    return Answer::not_understood;
}

// Negations are tested before agreement because "do" counts as a yes: "do not" would otherwise be
// read as proceed. Text that matches neither list stays not_understood, so silence or an unrelated
// remark does not approve a change.
Answer confirmation_answer(const std::string& text) {
    if (text == proceed_option) return Answer::proceed;
    if (text == cancel_option) return Answer::cancel;
    Words words = words_of(text);
    if (says_cancel(words) || words.has_any({"don", "dont", "not"})) return Answer::cancel;
    if (words.has_any({"yes", "yeah", "proceed", "go", "ok", "okay", "approve", "confirm", "sure", "continue", "do"}))
        return Answer::proceed;
    return Answer::not_understood;
}

nlohmann::json option(const std::string& id, const std::string& label, const std::string& description) {
    return {{"id", id}, {"label", label}, {"description", description}};
}

// With 120 rows and the domain "sales" this gives "q1.xlsx — 120 rows, looks like sales"; without
// a row count the dash moves to the domain, as in "q1.xlsx — looks like sales". With neither, the
// name stands alone.
std::string file_summary(const AttachmentFacts& file) {
    std::string summary = file.name;
    if (file.row_count) summary += " — " + std::to_string(*file.row_count) + " rows";
    if (!file.domain.empty()) summary += (file.row_count ? ", " : " — ") + std::string("looks like ") + file.domain;
    return summary;
}

// One spreadsheet among the files is enough to offer Analytics. The choice then covers all the
// files together, since a single usage is recorded for the whole request.
nlohmann::json file_usage_decision(const std::vector<AttachmentFacts>& files) {
    bool spreadsheets = std::any_of(files.begin(), files.end(), [](const AttachmentFacts& file) { return file.kind == "spreadsheet"; });
    std::string detail;
    for (const AttachmentFacts& file : files) detail += (detail.empty() ? "" : "; ") + file_summary(file);
    detail += ". Nothing is saved until you choose.";
    nlohmann::json options = nlohmann::json::array();
    options.push_back(option(use_for_answer, "For this answer only", "Read it for this answer; nothing is saved."));
    if (spreadsheets) options.push_back(option(use_for_analytics, "Analytics", "Import it as a dataset the agent can query later."));
    options.push_back(option(use_for_knowledge, "AI Knowledge", "Add it to the knowledge base for future answers."));
    return {{"question", files.size() == 1 ? "How should I use this file?" : "How should I use these files?"},
            {"detail", detail},
            {"options", options},
            {"allowFreeText", true}};
}

// The quoted message is for display. The text that runs after approval comes from pending_request,
// which ask fills with the whole message.
nlohmann::json confirmation_decision(const std::string& message) {
    return {{"question", "This would change or remove data in your workspace. Should I go ahead?"},
            {"detail", "Request: “" + cut_utf8(message, max_quoted_bytes) + "”"},
            {"options", nlohmann::json::array({option(proceed_option, "Yes, go ahead", "Run the request as written."),
                                               option(cancel_option, "Cancel", "Nothing is saved or changed.")})},
            {"allowFreeText", true}};
}

nlohmann::json file_names(const std::vector<AttachmentFacts>& files) {
    nlohmann::json names = nlohmann::json::array();
    for (const AttachmentFacts& file : files) names.push_back(file.name);
    return names;
}

// Builds the third part of an Evaluation. The JSON arguments are taken by value so that callers
// can move their arrays in.
nlohmann::json execution(const std::string& message, nlohmann::json files, nlohmann::json contexts) {
    return {{"message", message}, {"files_required", std::move(files)}, {"contexts", std::move(contexts)}};
}

// Opens a question and leaves the execution request null, so nothing runs until it is answered.
Evaluation ask(nlohmann::json state, const std::string& kind, nlohmann::json decision, const std::string& message, nlohmann::json files) {
    // The decision is copied into the state here and moved into the result below, so this has to
    // come first. The stored copy is what evaluate_request shows again after an option it did not
    // understand. The nested braces make an array with one object in it.
    state["unresolved_questions"] = nlohmann::json::array({{{"id", kind}, {"decision", decision}}});
    state["approval_state"] = "pending";
    state["pending_request"] = {{"message", message}, {"files", std::move(files)}};
    return {std::move(state), std::move(decision), nullptr};
}

// Closes the open question; the pending request stays only as long as it is needed.
nlohmann::json resolved(nlohmann::json state, const std::string& approval) {
    // Earlier selected_options are kept; only the question, the approval and the pending request
    // change. Erasing a pending_request that is absent does nothing.
    state["unresolved_questions"] = nlohmann::json::array();
    state["approval_state"] = approval;
    state.erase("pending_request");
    return state;
}

// Runs the message with its files once their use is known, either from an answer or directly from
// the wording of a new message. In both cases approval_state becomes "approved", even if no
// question was asked.
Evaluation run_file_usage(nlohmann::json state, Answer answer, const std::string& message, nlohmann::json files) {
    nlohmann::json contexts = nlohmann::json::array();
    std::string usage = "conversation";
    if (answer == Answer::organisational) usage = "organisational";
    if (answer == Answer::knowledge) usage = "knowledge";
    // Conversation is the use that saves nothing, so it adds no context: contexts is empty for it
    // and otherwise holds exactly one name.
    if (usage != "conversation") contexts.push_back(usage);
    state["selected_options"]["usage"] = usage;
    return {resolved(std::move(state), "approved"), nullptr, execution(message, std::move(files), std::move(contexts))};
}

// Call this only after has_open_question has returned true, because the state is const here and
// indexing a missing key or element would be undefined. An empty result means the text was not
// understood and leaves the caller to ask again or move on.
std::optional<Evaluation> answer_open_question(const nlohmann::json& state, const std::string& text) {
    const nlohmann::json& open = state["unresolved_questions"][0];
    std::string kind = open.value("id", "");
    // The conditional produces a copy whose lifetime the reference extends, so the empty object
    // used when nothing is pending stays valid through the function.
    const nlohmann::json& pending = state.contains("pending_request") ? state["pending_request"] : nlohmann::json::object();
    std::string message = pending.value("message", "");
    nlohmann::json files = pending.value("files", nlohmann::json::array());
    Answer answer = kind == file_usage_question ? usage_answer(text) : confirmation_answer(text);
    if (answer == Answer::not_understood) return std::nullopt;
    // A refusal returns neither a decision nor an execution request: the pending message is
    // dropped and nothing runs. For a file question the earlier selected_options stay as they
    // were.
    if (answer == Answer::cancel) {
        nlohmann::json next = resolved(state, "denied");
        if (kind == action_question) next["selected_options"]["confirmation"] = "cancel";
        return Evaluation{std::move(next), nullptr, nullptr};
    }
    if (kind == file_usage_question) return run_file_usage(state, answer, message, std::move(files));
    // For a pending "delete old orders" the request sent is "Approve: delete old orders", with no
    // files and no contexts.
    nlohmann::json next = resolved(state, "approved");
    next["selected_options"]["confirmation"] = "proceed";
    return Evaluation{std::move(next), nullptr, execution(approved_request_prefix + message, nlohmann::json::array(), nlohmann::json::array())};
}

// Attachments are handled first and that branch returns in every case, so the confirmation below
// is reached only by messages without files.
Evaluation evaluate_new_request(const EvaluationInput& input, nlohmann::json state) {
    Words words = words_of(input.message);
    if (!input.attachments.empty()) {
        nlohmann::json files = file_names(input.attachments);
        // Knowledge is tested before analytics, so "save this to the knowledge base" goes to
        // knowledge although "save" is also an analytics word.
        if (asks_to_keep_in_knowledge(words)) return run_file_usage(std::move(state), Answer::knowledge, input.message, std::move(files));
        // A negated wish to save is not taken as a choice: "do not save this" leads to the
        // question instead of an import.
        bool negated = words.has_any({"not", "don", "dont", "never", "without"});
        if (asks_to_keep_in_analytics(words) && !negated)
            return run_file_usage(std::move(state), Answer::organisational, input.message, std::move(files));
        return ask(std::move(state), file_usage_question, file_usage_decision(input.attachments), input.message, std::move(files));
    }
    if (input.agent_mode && asks_to_change_data(words))
        return ask(std::move(state), action_question, confirmation_decision(input.message), input.message, nlohmann::json::array());
    // Overwrites what an earlier request left behind, such as "denied", so that the approval state
    // describes this request.
    state["approval_state"] = "none";
    return {std::move(state), nullptr, execution(input.message, nlohmann::json::array(), nlohmann::json::array())};
}

// The type checks must precede the indexing, and only the first entry is examined.
// evaluate_request and answer_open_question rely on this before they read element 0.
bool has_open_question(const nlohmann::json& state) {
    return state.contains("unresolved_questions") && state["unresolved_questions"].is_array() && !state["unresolved_questions"].empty() &&
           state["unresolved_questions"][0].is_object();
}

}  // namespace

nlohmann::json initial_decision_state(const std::string& state_id) {
    return {{"state_id", state_id},
            {"unresolved_questions", nlohmann::json::array()},
            {"approval_state", "none"},
            {"selected_options", nlohmann::json::object()}};
}

std::optional<Evaluation> evaluate_request(const EvaluationInput& input, nlohmann::json state) {
    if (!has_open_question(state) && input.option) return std::nullopt;
    if (has_open_question(state)) {
        // A given option takes precedence over the message. Both sides are existing strings, so
        // the reference binds without a copy.
        const std::string& answer = input.option ? *input.option : input.message;
        if (auto answered = answer_open_question(state, answer)) return *answered;
        // An option that means nothing here asks the same question again; a new message replaces it.
        if (input.option) {
            // Only this copy gets the new detail text; the state goes back unchanged, with the
            // original decision and pending request still in place for the next answer.
            nlohmann::json decision = state["unresolved_questions"][0]["decision"];
            decision["detail"] = "I didn't catch that. Please choose one of the options or say it in your own words.";
            return Evaluation{std::move(state), std::move(decision), nullptr};
        }
        // The unanswered question and its pending request are dropped before the message is judged
        // afresh. If "delete old orders" awaits confirmation and the user writes "show sales by
        // month", the deletion is forgotten and the new message runs.
        state = resolved(std::move(state), "none");
    }
    return evaluate_new_request(input, std::move(state));
}

}  // namespace halvex
