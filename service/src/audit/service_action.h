#pragma once

#include <string>

#include "audit/audit_store.h"

namespace halvex {

// Records an action the service took on the user's behalf (a saved or deleted report, a digest, a
// changed setting) in the agent action log. Summaries name what changed, never a value.
inline void record_service_action(AuditStore& audit, const std::string& user_id, const std::string& organisation_id,
                                  const std::string& action, const std::string& resource, const std::string& summary,
                                  const std::string& status = "completed") {
    AuditEntry entry;
    entry.user_id = user_id;
    entry.organisation_id = organisation_id;
    entry.action = action;
    entry.resource = resource;
    entry.summary = summary;
    entry.status = status;
    audit.record(entry);
}

}  // namespace halvex
