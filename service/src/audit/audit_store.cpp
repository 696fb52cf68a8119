/*
 * Writes and reads the agent action log. The insert is a free function over a given connection, so
 * it can join a caller's transaction, while AuditStore::record opens a connection of its own for
 * it. Both return the entry as stored, with its id and times filled in.
 */
#include "audit/audit_store.h"

#include <utility>

#include "core/clock.h"
#include "crypto/unique_id.h"
#include "storage/sql_list.h"

namespace halvex {

const char* audit_author_name(AuditAuthor author) { return author == AuditAuthor::service ? "service" : "client"; }

AuditEntry insert_audit_entry(Connection& connection, AuditEntry entry) {
    entry.id = unique_id();
    entry.created_at = now_ms();
    // Zero stands for "not given"; any other time is kept, even when it differs from created_at.
    if (entry.occurred_at == 0) entry.occurred_at = entry.created_at;
    connection
        .prepare("INSERT INTO audit_entries (id, user_id, organisation_id, action, resource, summary, status, occurred_at, created_at, "
                 "written_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .add(entry.id).add(entry.user_id).add(entry.organisation_id).add(entry.action).add(entry.resource)
        .add(entry.summary).add(entry.status).add(entry.occurred_at).add(entry.created_at)
        .add(std::string(audit_author_name(entry.written_by)))
        .run();
    return entry;
}

AuditEntry AuditStore::record(AuditEntry entry) {
    Connection connection = m_database.connect();
    return insert_audit_entry(connection, std::move(entry));
}

std::vector<AuditEntry> AuditStore::latest(const std::string& user_id, const std::vector<std::string>& organisation_ids,
                                           std::size_t limit) {
    // An entry that matches both by user and by organisation is still one row and comes back once.
    // Without organisations the IN clause is left out.
    std::string sql =
        "SELECT id, user_id, organisation_id, action, resource, summary, status, occurred_at, created_at, written_by "
        "FROM audit_entries WHERE user_id = ?";
    if (!organisation_ids.empty()) sql += " OR organisation_id IN (" + sql_placeholders(organisation_ids.size()) + ")";
    // Ordered by seq, not by occurred_at, so a time reported by a client doesn't move its entry.
    sql += " ORDER BY seq DESC LIMIT ?";
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(sql);
    // Values are bound in the order of their placeholders: user, organisations, limit.
    rows.add(user_id);
    for (const auto& organisation_id : organisation_ids) rows.add(organisation_id);
    rows.add(static_cast<std::int64_t>(limit));
    std::vector<AuditEntry> entries;
    // The column order follows the fields of AuditEntry. Only the exact text "service" reads as
    // the service; other text counts as client.
    while (rows.step())
        entries.push_back({rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.text(5), rows.text(6),
                           rows.integer(7), rows.integer(8), rows.text(9) == "service" ? AuditAuthor::service : AuditAuthor::client});
    return entries;
}

}  // namespace halvex
