/*
 * Serves a signed-in caller's own conversations over HTTP: two listings, the exchanges of one
 * conversation, and deleting, stopping and renaming. Each handler receives the ApiCaller that the
 * authenticated wrapper worked out and passes its user id to the conversation store, which holds
 * all the state. Input is checked before the store is asked, and a store result is then shaped by
 * one of the JSON helpers. The two listings fill the same ConversationFilter, one from plain query
 * parameters and the other from parsed document queries.
 */
#include <algorithm>

#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "documents/document_query.h"

namespace halvex {

namespace {

// Caps list_conversations; list_documents takes its limit from the parsed query instead.
constexpr std::size_t max_listed = 500;
constexpr std::size_t max_name_length = 200;
constexpr std::size_t max_search_length = 200;

// Inner spaces stay. For "  a b " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3
// characters, "a b", are returned. Text of nothing but white space must leave early, because npos
// is no valid start for substr.
std::string trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// "chat, halvex-agent" → {"chat", "halvex-agent"}; "all", "*" or nothing → every source.
std::vector<std::string> source_filter(const std::string& text) {
    std::vector<std::string> sources;
    if (text == "all" || text == "*") return sources;
    std::size_t start = 0;
    // The bound is <= so that a trailing comma ends cleanly: for "chat," the second pass starts at
    // 5, the text's size, where substr still gives empty text. Empty pieces are skipped, so "" and
    // "," both give an empty list, which means every source.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string piece = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty()) sources.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return sources;
}

// Times go out as the stored value divided by 1000, while document_json sends them through
// iso8601, so the two shapes are not interchangeable for a client.
nlohmann::json summary_json(const ConversationRecord& record) {
    return {{"id", record.id}, {"name", record.name}, {"source", record.source}, {"organisationId", record.organisation_id},
            {"created_at", record.created_at / 1000}, {"updated_at", record.updated_at / 1000}};
}

// The creation and update times each appear twice, with and without the $ prefix, and both copies
// must keep the same value.
nlohmann::json document_json(const ConversationRecord& record) {
    return {{"$id", record.id},           {"$createdAt", iso8601(record.created_at)}, {"$updatedAt", iso8601(record.updated_at)},
            {"userId", record.user_id},   {"organisationId", record.organisation_id}, {"name", record.name},
            {"source", record.source},    {"createdAt", iso8601(record.created_at)},  {"updatedAt", iso8601(record.updated_at)}};
}

nlohmann::json exchange_json(const ConversationExchange& exchange) {
    return {{"query", exchange.query}, {"answer", exchange.answer}, {"sources", exchange.sources}, {"usage", exchange.usage},
            {"richResponse", exchange.rich_response}, {"created_at", exchange.created_at / 1000}, {"status", exchange.status}};
}

void list_conversations(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    ConversationFilter filter{source_filter(request.query_value("source")), false, max_listed};
    filter.text = trimmed(request.query_value("search"));
    // The length is measured after trimming, so surrounding white space does not count towards the
    // limit.
    if (filter.text.size() > max_search_length) return reply_api_error(response, 400, "search is too long (at most 200 characters).");
    nlohmann::json data = nlohmann::json::array();
    for (const ConversationRecord& record : context.conversations.list(caller.user_id, filter)) data.push_back(summary_json(record));
    nlohmann::json reply = {{"data", data}};
    if (!filter.text.empty()) reply["search"] = filter.text;  // tells the client that the list is already searched
    response.set_json(200, reply);
}

void list_messages(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    std::string id = request.query_value("conversationId");
    if (id.empty()) return reply_api_error(response, 400, "conversationId is required.");
    // This lookup is the ownership check: exchanges(id) below takes no user id, so without it any
    // caller who knew an id could read the messages.
    if (!context.conversations.find(id, caller.user_id)) return reply_api_error(response, 404, "Conversation not found.");
    nlohmann::json data = nlohmann::json::array();
    for (const ConversationExchange& exchange : context.conversations.exchanges(id)) data.push_back(exchange_json(exchange));
    response.set_json(200, {{"data", data}});
}

// Applies the document queries the history client sends (equal on userId and source, order by
// updatedAt or createdAt, limit, offset) to the caller's own conversations.
Result<ConversationFilter> document_filter(const DocumentQuery& query, const std::string& user_id, bool& other_user) {
    // The filter says what to list, while other_user tells the caller of this function to list
    // nothing at all. The flag is only ever raised here, so it must come in as false.
    ConversationFilter filter{{}, false, query.limit, query.offset};
    for (const EqualFilter& equal : query.filters) {
        if (equal.attribute == "userId") {
            // One matching value is enough within a filter: for caller "u2", the values ["u1",
            // "u2"] leave the flag alone and ["u1"] raises it. An empty list of values raises it
            // too. Separate userId filters must each match, since a raised flag stays raised.
            other_user = other_user || std::none_of(equal.values.begin(), equal.values.end(), [&](const nlohmann::json& value) {
                             return value.is_string() && value.get<std::string>() == user_id;
                         });
        } else if (equal.attribute == "source") {
            for (const auto& value : equal.values)
                if (value.is_string()) filter.sources.push_back(value.get<std::string>());
            // An empty source list would mean every source to the store, the opposite of a filter
            // that matches nothing.
            if (filter.sources.empty()) other_user = true;  // no text value can match
        } else {
            // An unknown attribute is refused rather than skipped, as skipping it would return
            // more documents than were asked for.
            return bad_request("Invalid query: Attribute not found in schema: " + equal.attribute);
        }
    }
    if (query.order) {
        // Both spellings are accepted because document_json gives them the same value.
        if (query.order->attribute != "updatedAt" && query.order->attribute != "$updatedAt")
            return bad_request("Invalid query: Attribute not found in schema: " + query.order->attribute);
        filter.oldest_first = !query.order->descending;
    }
    return filter;
}

void list_documents(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    if (request.path_params.at(0) != context.database_id) return reply_api_error(response, 404, "Database not found.");
    std::vector<std::string> texts;
    // The parameter may be repeated, one query in each, so the whole range of equal keys is
    // collected.
    for (auto [at, end] = request.query.equal_range("queries[]"); at != end; ++at) texts.push_back(at->second);
    auto query = parse_document_queries(texts);
    if (!query) return reply_api_error(response, query.error());
    bool other_user = false;
    auto filter = document_filter(*query, caller.user_id, other_user);
    if (!filter) return reply_api_error(response, filter.error());
    nlohmann::json documents = nlohmann::json::array();
    // Asking for someone else's documents gives an empty list with status 200, like a query
    // without matches, and the store is not called.
    if (!other_user)
        for (const ConversationRecord& record : context.conversations.list(caller.user_id, *filter)) documents.push_back(document_json(record));
    response.set_json(200, {{"total", documents.size()}, {"documents", documents}});
}

void delete_conversation(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    // The store's answer doubles as the existence and ownership check, so no separate find is
    // needed.
    if (!context.conversations.remove(request.path_params.at(0), caller.user_id)) return reply_api_error(response, 404, "Conversation not found.");
    response.set_json(200, {{"success", true}});
}

// The user stopped the answer that is running or was just cut off: it keeps what arrived, marked stopped.
void stop_conversation(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    const std::string& id = request.path_params.at(0);
    if (!context.conversations.find(id, caller.user_id)) return reply_api_error(response, 404, "Conversation not found.");
    // The request succeeds whatever mark_stopped returns; the client reads "stopped" to learn the
    // outcome.
    response.set_json(200, {{"success", true}, {"stopped", context.conversations.mark_stopped(id, caller.user_id)}});
}

void rename_conversation(const ServiceContext& context, const ApiCaller& caller, const std::string& id, const nlohmann::json& body,
                         HttpResponse& response) {
    // Trimming comes before both checks, so a name of spaces counts as missing. The reply carries
    // the trimmed name, which is the one stored.
    std::string name = trimmed(text_member(body, "name"));
    if (name.empty()) return reply_api_error(response, 400, "name is required.");
    if (name.size() > max_name_length) return reply_api_error(response, 400, "name is too long (at most 200 characters).");
    if (!context.conversations.rename(id, caller.user_id, name)) return reply_api_error(response, 404, "Conversation not found.");
    response.set_json(200, {{"success", true}, {"name", name}});
}

}  // namespace

// The handlers keep a reference to the context, so it must outlive the router. The handler pointer
// is captured by value because it is a parameter that is gone once route returns.
void register_conversation_routes(Router& router, const ServiceContext& context) {
    auto route = [&context](void (*handler)(const ServiceContext&, const ApiCaller&, const HttpRequest&, HttpResponse&)) {
        return authenticated(context, [&context, handler](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
            handler(context, caller, request, response);
        });
    };
    router.add("GET", "/api/ai/chat/conversations", route(list_conversations));
    router.add("GET", "/api/ai/chat/messages", route(list_messages));
    router.add("DELETE", "/api/ai/chat/conversations/:id", route(delete_conversation));
    router.add("POST", "/api/ai/chat/conversations/:id/stop", route(stop_conversation));
    router.add("GET", "/api/databases/:database/collections/ai_conversations/documents", route(list_documents));
    // Renaming needs the parsed body as well as the path's id, so it does not fit the handler
    // signature that route takes.
    router.add("POST", "/api/ai/chat/conversations/:id/name",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   auto body = parse_json_object(request.body);
                   if (!body) return reply_api_error(response, body.error());
                   rename_conversation(context, caller, request.path_params.at(0), *body, response);
               }));
}

}  // namespace halvex
