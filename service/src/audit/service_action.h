#pragma once

#include <string>

#include "audit/audit_store.h"

namespace halvex {

// Whether the action belongs to a family only the service records (reports, settings, notifications):
// its first word, before any ".", "_" or "-", in any letter case. Clients may not write these, so an
// entry such as "report.delete" always means the service did it.
bool is_service_action(const std::string& action);

// Records an action the service took on the user's behalf (a saved or deleted report, a digest, a
// changed setting) in the agent action log, marked as written by the service. Its action belongs to
// one of the families of is_service_action. Summaries name what changed, never a value.
void record_service_action(AuditStore& audit, const std::string& user_id, const std::string& organisation_id, const std::string& action,
                           const std::string& resource, const std::string& summary, const std::string& status = "completed");

}  // namespace halvex
