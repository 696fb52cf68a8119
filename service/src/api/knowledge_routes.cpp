/*
 * Serves a single POST route that uploads, lists or deletes documents in the caller's own
 * knowledge datasets, with the action member choosing which. knowledge_action checks the types of
 * the text members, then the action, then who owns the dataset, and only then passes the request
 * on. upload, list and remove depend on that order and do not repeat the ownership check. Uploads
 * alone also have to fit into a share of the workers.
 */
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/route_share.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "crypto/base64.h"
#include "knowledge/knowledge_datasets.h"

namespace halvex {

namespace {

// Compared with std::string::size, so it counts bytes. It bounds both the file name and the MIME
// type.
constexpr std::size_t max_name_length = 255;
constexpr std::size_t default_listed = 100;
constexpr std::size_t max_listed = 500;

nlohmann::json document_json(const KnowledgeDocument& document) {
    nlohmann::json json = {{"id", document.id},
                           {"name", document.name},
                           {"mime_type", document.mime_type},
                           {"size", document.byte_size},
                           {"indexing_status", document.indexing_status},
                           {"created_at", iso8601(document.created_at)}};
    // A document without a word count has no word_count member at all, rather than a null or a
    // zero.
    if (document.word_count) json["word_count"] = *document.word_count;
    return json;
}

// Text members must be text when present; a missing one reads as empty.
std::optional<std::string> invalid_text_member(const nlohmann::json& body, std::initializer_list<const char*> members) {
    // The first offender in the order of the list is named: {"datasetId": 5} gives "datasetId must
    // be text." An explicit null is present but not a string, so it is refused as well.
    for (const char* member : members)
        if (body.contains(member) && !body[member].is_string()) return std::string(member) + " must be text.";
    return std::nullopt;
}

void upload(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    std::string name = text_member(body, "fileName");
    std::string encoded = text_member(body, "base64");
    std::string mime_type = text_member(body, "mimeType");
    if (name.empty() || name.size() > max_name_length) return reply_api_error(response, 400, "fileName is required (at most 255 characters).");
    if (mime_type.size() > max_name_length) return reply_api_error(response, 400, "mimeType can be at most 255 characters long.");
    // Base64 takes 4 characters per 3 bytes: refuse what cannot fit before decoding it.
    if (encoded.size() / 4 * 3 > context.knowledge.limits().max_document_bytes + 3)
        return reply_api_error(response, document_too_large(context.knowledge.limits()));
    // The check above rounds in the upload's favour, since padding hides the exact size until
    // decoding. With a limit of 10 bytes, 16 characters count as 12, which is within 10 + 3, and
    // go on to be decoded; 20 characters count as 15 and are refused.
    std::optional<std::string> bytes = base64_decode(encoded);
    if (!bytes) return reply_api_error(response, 400, "base64 must be the file's content in Base64.");
    // A blank MIME type is stored as application/octet-stream, the general type for unspecified
    // binary data.
    auto document = context.knowledge.add(caller.user_id, text_member(body, "datasetId"), name,
                                          mime_type.empty() ? "application/octet-stream" : mime_type, *bytes);
    if (!document) return reply_api_error(response, document.error());
    response.set_json(200, {{"document", document_json(*document)}});
}

void list(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    std::size_t limit = default_listed;
    if (body.contains("maxDocuments")) {
        const nlohmann::json& value = body["maxDocuments"];
        // The integer test comes first because reading a number out of text would throw. The value
        // is compared as signed, so -1 is refused instead of wrapping to a huge size. 0, 501 and
        // 2.0 are refused too, the last because JSON reads it as a floating-point number.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 1 || value.get<std::int64_t>() > static_cast<std::int64_t>(max_listed))
            return reply_api_error(response, 400, "maxDocuments must be a whole number from 1 to 500.");
        limit = value.get<std::size_t>();
    }
    nlohmann::json data = nlohmann::json::array();
    for (const KnowledgeDocument& document : context.knowledge.list(caller.user_id, text_member(body, "datasetId"), limit))
        data.push_back(document_json(document));
    response.set_json(200, {{"data", data}});
}

void remove(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    std::string document_id = text_member(body, "documentId");
    if (document_id.empty()) return reply_api_error(response, 400, "documentId is required.");
    Status removed = context.knowledge.remove(caller.user_id, text_member(body, "datasetId"), document_id);
    if (!removed) return reply_api_error(response, removed.error());
    response.set_json(200, {{"result", "success"}});
}

void knowledge_action(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    // Done before the members are read, so that from here on an empty text means absent or blank
    // and not a value of the wrong type.
    if (auto problem = invalid_text_member(body, {"action", "datasetId", "fileName", "mimeType", "base64", "documentId"}))
        return reply_api_error(response, 400, *problem);
    std::string action = text_member(body, "action");
    // Unknown actions are refused before the dataset lookup, which also leaves deleteDocument as
    // the only case for the last line.
    if (action != "uploadDocument" && action != "listDocuments" && action != "deleteDocument")
        return reply_api_error(response, 400, "action must be uploadDocument, listDocuments or deleteDocument.");
    // Only the caller's own datasets; another user's dataset reads as missing.
    if (!owns_knowledge_dataset(context.documents, caller.user_id, text_member(body, "datasetId")))
        return reply_api_error(response, 404, "Knowledge dataset not found.");
    // The share is applied here and not where the route is registered, so listing and deleting do
    // not use up places meant for uploads. The wrapper is built per request, while the share
    // itself lives in context.
    if (action == "uploadDocument")
        return within_share(context.route_shares.uploads, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
            upload(context, caller, body, response);
        })(caller, body, response);
    if (action == "listDocuments") return list(context, caller, body, response);
    remove(context, caller, body, response);
}

}  // namespace

void register_knowledge_routes(Router& router, const ServiceContext& context) {
    // The handler refers to context without copying it, so context has to outlive the router.
    router.add("POST", "/api/agent/knowledge",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   knowledge_action(context, caller, body, response);
               }));
}

}  // namespace halvex
