/*
 * Evaluates a chat request against the decision state stored for it, lets a client read that
 * state, and records how the execution ended. An evaluation first turns the JSON body into an
 * EvaluationInput, then passes a callback to the decision store, which supplies the stored state
 * and takes back the new one. Reading and recording need a conversation that the caller owns,
 * while an evaluation may also run before a conversation exists, keyed by the state id the client
 * holds.
 */
#include <cmath>

#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/json_body.h"
#include "decisions/decision_rules.h"

namespace halvex {

namespace {

// These limits are compared with std::string sizes, so they count bytes; a letter such as é takes
// two in UTF-8.
constexpr std::size_t max_message_bytes = 20'000;
constexpr std::size_t max_option_bytes = 2'000;
constexpr std::size_t max_attachments = 50;
constexpr std::size_t max_name_bytes = 1'000;

// The member `name` when it is text of at most `limit` bytes; absent or null gives empty text.
Result<std::string> bounded_text(const nlohmann::json& object, const char* name, std::size_t limit) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return std::string();
    // get_ref measures the text in place, so an oversized value is refused without being copied.
    if (!found->is_string() || found->get_ref<const std::string&>().size() > limit)
        return bad_request(std::string(name) + " must be text of at most " + std::to_string(limit) + " bytes.");
    return found->get<std::string>();
}

// An absent or null list means no attachments. One bad item refuses the whole list, so an
// evaluation never runs on part of it.
Result<std::vector<AttachmentFacts>> attachments_of(const nlohmann::json& body) {
    std::vector<AttachmentFacts> files;
    auto list = body.find("attachments");
    if (list == body.end() || list->is_null()) return files;
    if (!list->is_array() || list->size() > max_attachments) return bad_request("attachments must be a list of at most 50 files.");
    for (const nlohmann::json& item : *list) {
        if (!item.is_object()) return bad_request("Every attachment must be an object.");
        auto name = bounded_text(item, "name", max_name_bytes);
        auto kind = bounded_text(item, "kind", max_name_bytes);
        auto domain = bounded_text(item, "domain", max_name_bytes);
        // bounded_text gives empty text for an absent name, so the empty test is what makes the
        // name required. The error test must come first, as there is no text to look at after a
        // failure.
        if (!name || name->empty()) return bad_request("Every attachment needs a name of at most 1000 bytes.");
        if (!kind || !domain) return bad_request("An attachment's kind and domain must be short text.");
        AttachmentFacts facts{*name, *kind, std::nullopt, *domain};
        auto rows = item.find("rowCount");
        // The row count is optional: a missing, non-numeric or negative value leaves it unset and
        // the attachment is still accepted. The cast drops fractions, so 12.7 is kept as 12.
        if (rows != item.end() && rows->is_number() && std::isfinite(rows->get<double>()) && rows->get<double>() >= 0)
            facts.row_count = static_cast<std::int64_t>(rows->get<double>());
        files.push_back(std::move(facts));
    }
    return files;
}

Result<EvaluationInput> evaluation_input(const nlohmann::json& body) {
    auto message = bounded_text(body, "message", max_message_bytes);
    if (!message) return message.error();
    auto option = bounded_text(body, "option", max_option_bytes);
    if (!option) return option.error();
    auto files = attachments_of(body);
    if (!files) return files.error();
    std::string mode = text_member(body, "mode");
    if (!mode.empty() && mode != "agent" && mode != "chat") return bad_request("mode must be \"agent\" or \"chat\".");
    // Everything but "chat" gives true here, so a request without a mode is treated as "agent".
    EvaluationInput input{*message, std::nullopt, mode != "chat", std::move(*files)};
    if (!option->empty()) input.option = *option;
    // White space alone does not count as a message, though the message itself is kept untrimmed.
    // A blank message with one attachment passes; a blank message with nothing else is refused.
    if (input.message.find_first_not_of(" \t\r\n") == std::string::npos && !input.option && input.attachments.empty())
        return bad_request("A message, an option or attachments are required.");
    return input;
}

// The id of the state the client holds, for a chat that has no conversation yet.
std::string client_state_id(const nlohmann::json& body) {
    // Just the id is taken from the client's copy; the state that gets evaluated is the one the
    // decision store supplies.
    auto state = body.find("state");
    if (state == body.end() || !state->is_object()) return "";
    return text_member(*state, "state_id");
}

// Looks the conversation up under the caller's user id; the handlers call it before they touch
// decision state by conversation id.
bool owns_conversation(const ServiceContext& context, const ApiCaller& caller, const std::string& conversation_id) {
    return context.conversations.find(conversation_id, caller.user_id).has_value();
}

void evaluate(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto input = evaluation_input(body);
    if (!input) return reply_api_error(response, input.error());
    std::string conversation_id = text_member(body, "conversationId");
    // An empty id is let through on purpose: the chat has no conversation yet, and client_state_id
    // identifies its state instead.
    if (!conversation_id.empty() && !owns_conversation(context, caller, conversation_id))
        return reply_api_error(response, 404, "Conversation not found.");
    // update returns just the state, so the callback leaves the full evaluation in this variable.
    // If there is no outcome, the callback hands the stored state back and the request ends in 409
    // below.
    std::optional<Evaluation> outcome;
    nlohmann::json state = context.decisions.update(caller.user_id, conversation_id, client_state_id(body), [&](nlohmann::json stored) {
        outcome = evaluate_request(*input, stored);
        return outcome ? outcome->state : stored;
    });
    if (!outcome) return reply_api_error(response, 409, "There is no open decision to answer.");
    nlohmann::json reply = {{"state", state}};
    // The decision and the execution request are left out of the reply when null, so clients
    // should test for the member's presence.
    if (!outcome->decision.is_null()) reply["decision"] = outcome->decision;
    if (!outcome->execution_request.is_null()) reply["execution_request"] = outcome->execution_request;
    response.set_json(200, reply);
}

void read_state(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    const std::string& conversation_id = request.path_params.at(0);
    if (!owns_conversation(context, caller, conversation_id)) return reply_api_error(response, 404, "Conversation not found.");
    auto record = context.decisions.find(conversation_id, caller.user_id);
    // A conversation without decision state is not an error: it gives 200 with a null state and no
    // execution_status, unlike the 404 for an unknown conversation.
    if (!record) return response.set_json(200, {{"state", nullptr}});
    response.set_json(200, {{"state", record->state}, {"execution_status", record->execution_status}});
}

void record_status(const ServiceContext& context, const ApiCaller& caller, const std::string& conversation_id, const nlohmann::json& body,
                   HttpResponse& response) {
    std::string status = text_member(body, "execution_status");
    // Only final results are accepted, and they are checked before any lookup, so a wrong status
    // gives 400 even for an unknown conversation.
    if (status != "completed" && status != "failed")
        return reply_api_error(response, 400, "execution_status must be \"completed\" or \"failed\".");
    if (!owns_conversation(context, caller, conversation_id)) return reply_api_error(response, 404, "Conversation not found.");
    context.decisions.set_execution_status(conversation_id, caller.user_id, status);
    response.set_json(200, {{"success", true}, {"execution_status", status}});
}

}  // namespace

// The context is held by reference and must outlive the router. The PUT route parses its own body
// because it also needs the id from the path, which the handler form of authenticated_with_body
// does not receive.
void register_decision_routes(Router& router, const ServiceContext& context) {
    router.add("POST", "/api/conversation/evaluate",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   evaluate(context, caller, body, response);
               }));
    router.add("GET", "/api/conversation/state/:id",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   read_state(context, caller, request, response);
               }));
    router.add("PUT", "/api/conversation/state/:id",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   auto body = parse_json_object(request.body);
                   if (!body) return reply_api_error(response, body.error());
                   record_status(context, caller, request.path_params.at(0), *body, response);
               }));
}

}  // namespace halvex
