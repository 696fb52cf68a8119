/*
 * Builds the JSON bodies that the /v1 handlers send back. Each builder turns one stored record
 * into a flat object, formatting stored times through iso8601 and filling members the service
 * holds no data for with fixed values. The builders only return JSON, while reply_appwrite_error
 * writes straight into the response.
 */
#include "v1/appwrite_reply.h"

#include "core/clock.h"

namespace halvex {

// The error's status serves twice, as the HTTP status and as the "code" member, so the two cannot
// disagree.
void reply_appwrite_error(HttpResponse& response, const Error& error) {
    response.set_json(error.status, {{"message", error.message}, {"code", error.status}, {"type", error.type}, {"version", "1.6.0"}});
}

nlohmann::json user_json(const User& user) {
    // One creation time fills three members: "$createdAt", "registration" and "passwordUpdate".
    // "accessedAt" is the moment of the reply, so two calls for the same user can differ.
    std::string created = iso8601(user.created_at);
    return {
        {"$id", user.id},           {"$createdAt", created},       {"$updatedAt", iso8601(user.updated_at)},
        {"name", user.name},        {"registration", created},     {"status", true},
        {"labels", nlohmann::json::array()}, {"passwordUpdate", created}, {"email", user.email},
        {"phone", ""},              {"emailVerification", false},  {"phoneVerification", false},
        {"mfa", false},             {"prefs", nlohmann::json::object()}, {"targets", nlohmann::json::array()},
        {"accessedAt", iso8601(now_ms())},
    };
}

// "secret" stays empty here, so this body does not hand out the session secret;
// encode_session_value builds the value that carries it.
nlohmann::json session_json(const Session& session, const std::string& email) {
    std::string created = iso8601(session.created_at);
    return {
        {"$id", session.id},          {"$createdAt", created},     {"$updatedAt", created},
        {"userId", session.user_id},  {"expire", iso8601(session.expires_at)},
        {"provider", "email"},        {"providerUid", email},      {"providerAccessToken", ""},
        {"providerAccessTokenExpiry", ""}, {"providerRefreshToken", ""}, {"ip", session.ip},
        {"osCode", ""}, {"osName", ""}, {"osVersion", ""}, {"clientType", ""}, {"clientCode", ""},
        {"clientName", ""}, {"clientVersion", ""}, {"clientEngine", ""}, {"clientEngineVersion", ""},
        {"deviceName", ""}, {"deviceBrand", ""}, {"deviceModel", ""}, {"countryCode", ""}, {"countryName", ""},
        {"current", true}, {"factors", {"password"}}, {"secret", ""}, {"mfaUpdatedAt", ""},
    };
}

nlohmann::json document_json(const Document& document, const std::string& database_id) {
    nlohmann::json body = {
        {"$id", document.id},
        {"$collectionId", document.collection},
        {"$databaseId", database_id},
        {"$createdAt", iso8601(document.created_at)},
        {"$updatedAt", iso8601(document.updated_at)},
        {"$permissions", nlohmann::json::array()},
    };
    // Attributes sit at the top level beside the system members, and an equal name would replace
    // one. Writes through the document routes cannot cause that, because document_data drops names
    // that start with "$".
    for (const auto& [name, value] : document.data.items()) body[name] = value;
    return body;
}

}  // namespace halvex
