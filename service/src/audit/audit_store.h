#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// Who wrote an entry: the service, about what it did itself, or a client (POST /api/agent/audit),
// whose entries say only what that client reports.
enum class AuditAuthor { service, client };

// "service" or "client".
const char* audit_author_name(AuditAuthor author);

// One entry of the agent action log.
struct AuditEntry {
    std::string id;
    std::string user_id;
    std::string organisation_id;  // the author's organisation at the time, empty when none
    std::string action;
    std::string resource;
    std::string summary;
    std::string status;
    std::int64_t occurred_at = 0;
    std::int64_t created_at = 0;
    AuditAuthor written_by = AuditAuthor::client;
};

// Writes one entry through `connection` (so that it can be part of a caller's transaction), with a new id
// and its creation time; `occurred_at` defaults to that time.
AuditEntry insert_audit_entry(Connection& connection, AuditEntry entry);

class AuditStore {
public:
    explicit AuditStore(Database& database) : m_database(database) {}

    AuditEntry record(AuditEntry entry);
    // The newest entries written by the user or within one of their organisations, newest first.
    std::vector<AuditEntry> latest(const std::string& user_id, const std::vector<std::string>& organisation_ids,
                                   std::size_t limit);

private:
    Database& m_database;
};

}  // namespace halvex
