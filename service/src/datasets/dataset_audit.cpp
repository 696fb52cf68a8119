#include "datasets/dataset_audit.h"

#include "audit/audit_store.h"
#include "core/clock.h"
#include "crypto/unique_id.h"

namespace halvex {

void record_dataset_action(Connection& connection, const std::string& user_id, const std::string& organisation_id, const std::string& action,
                           const std::string& dataset_id, const std::string& summary) {
    std::int64_t now = now_ms();
    connection
        .prepare("INSERT INTO audit_entries (id, user_id, organisation_id, action, resource, summary, status, occurred_at, created_at, "
                 "written_by) VALUES (?, ?, ?, ?, ?, ?, 'completed', ?, ?, ?)")
        .add(unique_id()).add(user_id).add(organisation_id).add(action).add(dataset_id).add(summary).add(now).add(now)
        .add(std::string(audit_author_name(AuditAuthor::service)))
        .run();
}

}  // namespace halvex
