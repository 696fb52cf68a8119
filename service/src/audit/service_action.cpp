/*
 * Decides which action names are reserved for the service and writes the service's own log entries
 * through AuditStore.
 */
#include "audit/service_action.h"

#include <array>
#include <cctype>

namespace halvex {

namespace {

// Singular and plural: the action log shows "reports delete" as plainly as "report delete".
const std::array<std::string, 6> service_families = {"report", "reports", "settings", "setting", "notification", "notifications"};

}  // namespace

bool is_service_action(const std::string& action) {
    std::string family;
    // "Report.delete" gives "report" and matches, while "reporting.run" gives "reporting" and
    // doesn't. The cast keeps tolower defined for bytes above 127, which may be negative as char.
    for (char c : action) {
        if (c == '.' || c == '_' || c == '-') break;
        family += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string& reserved : service_families)
        if (family == reserved) return true;
    return false;
}

void record_service_action(AuditStore& audit, const std::string& user_id, const std::string& organisation_id, const std::string& action,
                           const std::string& resource, const std::string& summary, const std::string& status) {
    AuditEntry entry;
    entry.user_id = user_id;
    entry.organisation_id = organisation_id;
    entry.action = action;
    entry.resource = resource;
    entry.summary = summary;
    entry.status = status;
    // Has to be set, since a new AuditEntry counts as written by a client. The times stay 0 and
    // are filled in on insert.
    entry.written_by = AuditAuthor::service;
    audit.record(entry);
}

}  // namespace halvex
