/*
 * Lets a signed-in caller read the latest action log entries and add entries of their own. Both
 * routes pass through the authentication wrappers, and both turn entries into JSON with the same
 * function. A posted entry is checked field by field before it is stored, and it is marked as
 * written by a client, so it stays distinguishable from what the service records itself.
 */
#include <cctype>

#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "api/query_number.h"
#include "audit/service_action.h"
#include "core/clock.h"
#include "core/json_body.h"

namespace halvex {

namespace {

// Used when the request has no limit parameter; a limit that is present but invalid is refused,
// not replaced by this.
constexpr std::size_t default_entries = 25;
constexpr std::size_t max_entries = 100;
constexpr std::size_t max_text_length = 4000;
constexpr std::size_t max_action_length = 100;

// An action code: words of letters and digits joined by dots, underscores or hyphens.
bool is_action_code(const std::string& action) {
    if (action.empty() || action.size() > max_action_length) return false;
    // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (unsigned char c : action)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

nlohmann::json entry_json(const AuditEntry& entry) {
    return {
        {"id", entry.id},
        {"action", entry.action},
        {"resource", entry.resource},
        {"summary", entry.summary},
        {"status", entry.status},
        {"occurred_at", iso8601(entry.occurred_at)},
        {"createdAt", iso8601(entry.created_at)},
        {"writtenBy", audit_author_name(entry.written_by)},
    };
}

void list_entries(const ServiceContext& context, const ApiCaller& caller, const HttpRequest& request, HttpResponse& response) {
    std::size_t limit = default_entries;
    if (request.has_query("limit")) {
        auto parsed = parse_positive_count(request.query_value("limit"), max_entries);
        if (!parsed) return reply_api_error(response, 400, "limit must be a whole number from 1 to 100.");
        limit = *parsed;
    }
    // Starting from an explicit array makes an empty log come out as [] and not as null.
    nlohmann::json data = nlohmann::json::array();
    for (const AuditEntry& entry : context.audit.latest(caller.user_id, caller.organisation_ids, limit))
        data.push_back(entry_json(entry));
    response.set_json(200, {{"data", data}});
}

void record_entry(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    // Types and lengths are checked before any member is read into the entry. Absent and null
    // members pass here; only action is required further down. The length is counted in bytes.
    for (const char* member : {"action", "resource", "summary", "status"}) {
        if (!body.contains(member) || body[member].is_null()) continue;
        if (!body[member].is_string() || body[member].get<std::string>().size() > max_text_length)
            return reply_api_error(response, 400, std::string(member) + " must be text of at most 4000 characters.");
    }
    AuditEntry entry;
    entry.action = text_member(body, "action");
    if (entry.action.empty()) return reply_api_error(response, 400, "action is required.");
    if (!is_action_code(entry.action))
        return reply_api_error(response, 400, "action must be a code of letters and digits joined by dots, underscores or hyphens (at most 100 characters).");
    // Actions reserved for the service are refused, so a client cannot post an entry that looks
    // like the service's own.
    if (is_service_action(entry.action))
        return reply_api_error(response, 403, "The action \"" + entry.action + "\" is recorded by the service itself; clients cannot write it.");
    // Author and user are set from the request's context and not from the body, so a client cannot
    // choose them.
    entry.written_by = AuditAuthor::client;
    entry.user_id = caller.user_id;
    // The entry goes to the caller's first organisation, or to none when the caller belongs to
    // none.
    entry.organisation_id = caller.organisation_ids.empty() ? "" : caller.organisation_ids.front();
    entry.resource = text_member(body, "resource");
    entry.summary = text_member(body, "summary");
    entry.status = text_member(body, "status");
    if (entry.status.empty()) entry.status = "completed";
    // The reply is built from the entry that record returns, not from the local one, whose id and
    // times were not set here.
    response.set_json(201, {{"data", entry_json(context.audit.record(entry))}});
}

}  // namespace

void register_audit_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/agent/audit", authenticated(context, [&context](const ApiCaller& caller, HttpRequest& request, HttpResponse& response) {
                   list_entries(context, caller, request, response);
               }));
    router.add("POST", "/api/agent/audit",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   record_entry(context, caller, body, response);
               }));
}

}  // namespace halvex
