/*
 * Fills in an audit entry for a dataset change and inserts it through the connection it was given,
 * opening none of its own.
 */
#include "datasets/dataset_audit.h"

#include "audit/audit_store.h"

namespace halvex {

void record_dataset_action(Connection& connection, const std::string& user_id, const std::string& organisation_id, const std::string& action,
                           const std::string& dataset_id, const std::string& summary) {
    // The status is fixed to "completed", so this suits a change that has gone through, not an
    // attempt or a failure.
    insert_audit_entry(connection, {.user_id = user_id,
                                    .organisation_id = organisation_id,
                                    .action = action,
                                    .resource = dataset_id,
                                    .summary = summary,
                                    .status = "completed",
                                    .written_by = AuditAuthor::service});
}

}  // namespace halvex
