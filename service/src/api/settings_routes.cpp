/*
 * Reads and writes settings that belong to a user, an organisation or both. Both handlers run
 * behind authentication and compare the request's ids with the caller through check_scope before
 * they reach the settings store. A read turns query values into a SettingsFilter; a write upserts
 * one key, records it in the audit log and returns the stored record. Both shape their records
 * with setting_json.
 */
#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "audit/service_action.h"
#include "api/query_number.h"
#include "core/clock.h"
#include "core/json_body.h"

namespace halvex {

namespace {

// Default and largest limit of a read; the 400 text in list_settings repeats the number.
constexpr std::size_t max_settings_per_read = 1000;
constexpr std::size_t max_key_length = 255;

nlohmann::json setting_json(const SettingRecord& record) {
    // The record marks an absent owner with an empty string, which the client gets as JSON null.
    auto optional_text = [](const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); };
    return {
        {"$id", record.id},
        {"user_id", optional_text(record.user_id)},
        {"organisation_id", optional_text(record.organisation_id)},
        {"setting_key", record.key},
        {"setting_value", record.value_json},
        {"$createdAt", iso8601(record.created_at)},
        {"$updatedAt", iso8601(record.updated_at)},
    };
}

// A caller may name only its own user id and organisations it belongs to.
Status check_scope(const ApiCaller& caller, const std::string& user_id, const std::string& organisation_id) {
    // Empty ids pass, which lets a read go without either filter; store_setting therefore refuses
    // a request with both empty before it calls this.
    if (!user_id.empty() && user_id != caller.user_id) return forbidden("You can only use your own user id.");
    if (!organisation_id.empty() && !caller.belongs_to(organisation_id))
        return forbidden("You are not a member of this organisation.");
    return success();
}

// An empty value such as settingKey= means no filter, the same as leaving the parameter out.
std::optional<std::string> present(const HttpRequest& request, const char* name) {
    std::string value = request.query_value(name);
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

void list_settings(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    SettingsFilter filter{present(request, "userId"), present(request, "organisationId"), present(request, "settingKey"),
                          present(request, "keyStartsWith"), max_settings_per_read};
    if (auto limit = present(request, "limit")) {
        auto parsed = parse_positive_count(*limit, max_settings_per_read);
        if (!parsed) return reply_api_error(response, 400, "limit must be a whole number from 1 to 1000.");
        filter.limit = *parsed;
    }
    Status allowed = check_scope(caller, filter.user_id.value_or(""), filter.organisation_id.value_or(""));
    if (!allowed) return reply_api_error(response, allowed.error());
    nlohmann::json documents = nlohmann::json::array();
    // The caller's id and organisations go to the store along with the filter, because a request
    // that names no ids passes check_scope with nothing to compare.
    for (const SettingRecord& record : context.settings.list(filter, {caller.user_id, caller.organisation_ids}))
        documents.push_back(setting_json(record));
    response.set_json(200, {{"documents", documents}, {"total", documents.size()}});
}

void store_setting(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    // JSON null passes this check like an absent member; a number such as 5 is refused rather than
    // converted.
    for (const char* member : {"userId", "organisationId", "settingKey"})
        if (body.contains(member) && !body[member].is_string() && !body[member].is_null())
            return reply_api_error(response, 400, std::string(member) + " must be text.");
    std::string user_id = text_member(body, "userId");
    std::string organisation_id = text_member(body, "organisationId");
    std::string key = text_member(body, "settingKey");
    if (user_id.empty() && organisation_id.empty()) return reply_api_error(response, 400, "A user or organisation id is required");
    if (key.empty() || key.size() > max_key_length)
        return reply_api_error(response, 400, "settingKey is required (at most 255 characters).");
    // Only presence counts here, so null, false and an empty string are values that can be stored.
    if (!body.contains("settingValue")) return reply_api_error(response, 400, "settingValue is required.");
    Status allowed = check_scope(caller, user_id, organisation_id);
    if (!allowed) return reply_api_error(response, allowed.error());
    // The value is stored as JSON text: the string dark becomes "dark" with its quotes, and an
    // object becomes its serialised form. The setting_value in a reply is that text, which the
    // client has to parse.
    SettingRecord record = context.settings.upsert(user_id, organisation_id, key, body["settingValue"].dump());
    record_service_action(context.audit, caller.user_id, organisation_id, "settings.update", key, "Saved the setting " + key + ".");
    response.set_json(200, {{"document", setting_json(record)}});
}

}  // namespace

void register_settings_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/settings", authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   list_settings(context, caller, request, response);
               }));
    router.add("POST", "/api/settings",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   store_setting(context, caller, body, response);
               }));
}

}  // namespace halvex
