/*
 * Serves listing, creating, reading and updating documents under a database and collection path.
 * The on_target wrappers resolve the database, the collection's rules and the caller before a
 * handler runs, so handlers can rely on a signed-in caller. Reads pass the caller's readable_by
 * filter to the document store; writes go through document_data, the collection's rules and the
 * record quota before anything is stored. Failures on the way are answered in the shape of
 * reply_appwrite_error.
 */
#include <algorithm>
#include <map>

#include "core/json_body.h"
#include "core/json_depth.h"
#include "crypto/unique_id.h"
#include "knowledge/knowledge_datasets.h"
#include "v1/appwrite_reply.h"
#include "v1/v1_caller.h"
#include "v1/v1_routes.h"

namespace halvex {

namespace {

// Reading and updating share this answer, so a document the caller may not read looks the same as
// one that does not exist.
Error document_missing() { return not_found("Document with the requested ID could not be found.", "document_not_found"); }

// The signed-in caller and the rules of the collection a document path names.
struct DocumentTarget {
    Caller caller;
    // Not owned by the target, and not null in a target from resolve_target, which answers 404
    // when the lookup finds no rules.
    const CollectionRules* rules;
};

// The checks run in the order database, collection, caller, so an unknown collection gives 404
// even to a guest. The path_params indexes follow the order of the placeholders in the registered
// path: 0 is the database, 1 the collection.
Result<DocumentTarget> resolve_target(const ServiceContext& context, const HttpRequest& request) {
    if (request.path_params[0] != context.database_id) return not_found("Database not found", "database_not_found");
    const CollectionRules* rules = context.collections.find(request.path_params[1]);
    if (!rules) return not_found("Collection with the requested ID could not be found.", "collection_not_found");
    auto caller = resolve_v1_caller(request, context);
    // Replaces whatever error the resolver gave with "user_unauthorized", the type the access
    // tests expect for guests on these routes.
    if (!caller) return unauthorized("The current user is not authorized to perform the requested action.", "user_unauthorized");
    return DocumentTarget{*caller, rules};
}

// The "queries[N]" parameters in index order.
std::vector<std::string> query_texts(const HttpRequest& request) {
    std::map<long, std::string> ordered;
    // Unindexed parameters are numbered from 2^30 = 1073741824. Indexed ones have at most six
    // digits, so they end at 999999 and sort ahead of them.
    long next_unindexed = 1L << 30;
    for (const auto& [name, value] : request.query) {
        if (name == "queries" || name == "queries[]") {
            ordered.emplace(next_unindexed++, value);
            continue;
        }
        if (name.rfind("queries[", 0) != 0 || name.back() != ']') continue;
        // "queries[" is 8 characters and the closing bracket one more: for "queries[10]", of size
        // 11, this takes 2 characters from position 8, "10".
        std::string index = name.substr(8, name.size() - 9);
        // Six digits at most also keeps std::stol from overflowing. A name with any other index is
        // skipped without an error.
        if (index.empty() || index.size() > 6 || !std::all_of(index.begin(), index.end(), ::isdigit)) continue;
        // emplace keeps the first text for an index, so a repeated "queries[1]", or "queries[01]"
        // after it, is ignored.
        ordered.emplace(std::stol(index), value);
    }
    std::vector<std::string> texts;
    for (auto& [index, text] : ordered) texts.push_back(std::move(text));
    return texts;
}

// The attributes of a write: system members ("$id" and the like) are dropped, other names must be valid.
Result<nlohmann::json> document_data(const nlohmann::json& body) {
    auto data = body.find("data");
    // A missing or null "data" counts as no attributes. An update with such a body changes nothing
    // but still passes through the rules, the quota and the store.
    if (data == body.end() || data->is_null()) return nlohmann::json::object();
    if (data->is_string()) {
        nlohmann::json parsed = parse_outside_json(data->get<std::string>());
        if (!parsed.is_object()) return bad_request("Invalid `data` param: Value must be a valid JSON object");
        // Data may also arrive as a string holding JSON. The parsed value is known to be an object
        // here, so this recursion goes one level deep and then takes the object path below.
        return document_data({{"data", parsed}});
    }
    if (!data->is_object()) return bad_request("Invalid `data` param: Value must be a valid JSON object");
    nlohmann::json attributes = nlohmann::json::object();
    for (const auto& [name, value] : data->items()) {
        // Dropping these names instead of refusing them lets a client send back a document as it
        // received it: {"$id": "d1", "name": "x"} becomes {"name": "x"}.
        if (!name.empty() && name[0] == '$') continue;
        if (!is_valid_attribute(name))
            return bad_request("Invalid document structure: Unknown attribute: \"" + name + "\"", "document_invalid_structure");
        attributes[name] = value;
    }
    return attributes;
}

void list_documents(const ServiceContext& context, const DocumentTarget& target, const HttpRequest& request, HttpResponse& response) {
    auto query = parse_document_queries(query_texts(request));
    if (!query) return reply_appwrite_error(response, query.error());
    // Accounts made before knowledge datasets existed get theirs when they first look for it.
    if (target.rules->name() == "llm_user_settings") ensure_knowledge_dataset(context.documents, target.caller.user_id);
    // The rules' filter goes into the store's query instead of being applied to the result, so
    // "total" leaves out what the caller may not read. The dataset step has to come first for a
    // new dataset to show up in this same answer.
    DocumentPage page = context.documents.list(target.rules->name(), *query, target.rules->readable_by(target.caller.user_id));
    nlohmann::json documents = nlohmann::json::array();
    for (const Document& document : page.documents) documents.push_back(document_json(document, context.database_id));
    response.set_json(200, {{"total", page.total}, {"documents", documents}});
}

// Integration records count against their organisation's quota, whoever writes them.
Status within_record_quota(const ServiceContext& context, const DocumentTarget& target, const std::string& id, const nlohmann::json& data) {
    if (target.rules->name() != "integration_data") return success();
    auto organisation = data.find("organisation_id");
    // Without an organisation there is no quota to count against. Refusing such a record is the
    // job of the rules, which both write handlers consult before calling this.
    if (organisation == data.end() || !organisation->is_string()) return success();
    // The id goes along with the data; for an update that is the id of the existing record with
    // its merged content.
    return context.record_quota.admits(organisation->get<std::string>(), {{id, data}});
}

void create_document(const ServiceContext& context, const DocumentTarget& target, const nlohmann::json& body, HttpResponse& response) {
    std::string id = text_member(body, "documentId");
    // Has to come before the validity check, since parentheses are not valid in an id.
    if (id == "unique()") id = unique_id();
    if (!is_valid_custom_id(id))
        return reply_appwrite_error(response, bad_request("Invalid `documentId` param: Parameter must contain at most 36 chars. Valid chars are a-z, A-Z, 0-9, period, hyphen, and underscore. Can't start with a special char"));
    auto data = document_data(body);
    if (!data) return reply_appwrite_error(response, data.error());
    // The rules judge the attributes as they will be stored. They come before the quota, so a
    // caller without the right to create gets that refusal whatever the quota would say.
    Status allowed = target.rules->may_create(target.caller.user_id, *data);
    if (!allowed) return reply_appwrite_error(response, allowed.error());
    Status fits = within_record_quota(context, target, id, *data);
    if (!fits) return reply_appwrite_error(response, fits.error());
    auto document = context.documents.create(target.rules->name(), id, *data, target.caller.user_id);
    if (!document) return reply_appwrite_error(response, document.error());
    response.set_json(201, document_json(*document, context.database_id));
}

void update_document(const ServiceContext& context, const DocumentTarget& target, const std::string& id,
                     const nlohmann::json& body, HttpResponse& response) {
    auto changes = document_data(body);
    if (!changes) return reply_appwrite_error(response, changes.error());
    // Reads through the caller's filter, so an unreadable document ends here with 404 before the
    // write rules are asked.
    auto existing = context.documents.get(target.rules->name(), id, target.rules->readable_by(target.caller.user_id));
    if (!existing) return reply_appwrite_error(response, document_missing());
    nlohmann::json updated = existing->data;
    // The merge is shallow: {"a": 1, "b": 2} changed by {"b": 3} gives {"a": 1, "b": 3}, but a
    // nested object is replaced whole. A null value is set and does not remove the attribute.
    for (const auto& [name, value] : changes->items()) updated[name] = value;
    // The rules see both states. Looking at the changes alone could not show which organisation a
    // record belonged to, and so could not stop it from being moved to another one.
    Status allowed = target.rules->may_update(target.caller.user_id, existing->data, updated);
    if (!allowed) return reply_appwrite_error(response, allowed.error());
    Status fits = within_record_quota(context, target, id, updated);
    if (!fits) return reply_appwrite_error(response, fits.error());
    // The merged copy serves only the checks; the store receives just the changes.
    auto document = context.documents.update(target.rules->name(), id, *changes);
    if (!document) return reply_appwrite_error(response, document.error());
    response.set_json(200, document_json(*document, context.database_id));
}

// Wraps a document handler: resolves the target first and answers its error.
template <class Handle>
HttpHandler on_target(const ServiceContext& context, Handle handle) {
    // The context is captured by reference and must outlive the router's handlers; the handler
    // itself is copied into the closure.
    return [&context, handle](HttpRequest& request, HttpResponse& response) {
        auto target = resolve_target(context, request);
        if (!target) return reply_appwrite_error(response, target.error());
        handle(*target, request, response);
    };
}

// Like on_target, for handlers that take a JSON body.
template <class Handle>
HttpHandler on_target_with_body(const ServiceContext& context, Handle handle) {
    // The body is parsed after the target is resolved, so a guest with a malformed body gets 401
    // and not a parsing error.
    return on_target(context, [handle](const DocumentTarget& target, HttpRequest& request, HttpResponse& response) {
        auto body = parse_json_object(request.body);
        if (!body) return reply_appwrite_error(response, body.error());
        handle(target, request, *body, response);
    });
}

}  // namespace

void register_document_routes(Router& router, const ServiceContext& context) {
    const std::string documents = "/v1/databases/:database/collections/:collection/documents";
    router.add("GET", documents, on_target(context, [&context](const DocumentTarget& target, HttpRequest& request, HttpResponse& response) {
        list_documents(context, target, request, response);
    }));
    router.add("POST", documents,
               on_target_with_body(context, [&context](const DocumentTarget& target, HttpRequest&, const nlohmann::json& body, HttpResponse& response) {
                   create_document(context, target, body, response);
               }));
    router.add("GET", documents + "/:id", on_target(context, [&context](const DocumentTarget& target, HttpRequest& request, HttpResponse& response) {
        // path_params[2] is the document id, the third placeholder of this longer path.
        auto document = context.documents.get(target.rules->name(), request.path_params[2], target.rules->readable_by(target.caller.user_id));
        if (!document) return reply_appwrite_error(response, document_missing());
        response.set_json(200, document_json(*document, context.database_id));
    }));
    router.add("PATCH", documents + "/:id",
               on_target_with_body(context, [&context](const DocumentTarget& target, HttpRequest& request, const nlohmann::json& body, HttpResponse& response) {
                   update_document(context, target, request.path_params[2], body, response);
               }));
}

}  // namespace halvex
