/*
 * Answers membership questions with direct queries on the documents table, matching JSON
 * attributes for memberships and the created_by column for creators. Nothing is cached, so each
 * call opens a connection and sees the rows as they are then.
 */
#include "documents/memberships.h"

namespace halvex {

std::vector<std::string> Memberships::organisations_of(const std::string& user_id) {
    Connection connection = m_database.connect();
    // The json_type condition leaves out memberships whose organisation_id is absent or not a
    // string, so rows.text(0) reads real text.
    Statement rows = connection.prepare(
        "SELECT DISTINCT json_extract(data, '$.organisation_id') FROM documents "
        "WHERE collection = 'user_organisations' AND json_extract(data, '$.user_id') = ? "
        "AND json_type(data, '$.organisation_id') = 'text' ORDER BY seq");
    rows.add(user_id);
    std::vector<std::string> organisations;
    while (rows.step()) organisations.push_back(rows.text(0));
    return organisations;
}

bool Memberships::is_member(const std::string& user_id, const std::string& organisation_id) {
    Connection connection = m_database.connect();
    // One matching row is enough, hence LIMIT 1; step() tells whether there was one.
    Statement row = connection.prepare(
        "SELECT 1 FROM documents WHERE collection = 'user_organisations' AND json_extract(data, '$.user_id') = ? "
        "AND json_extract(data, '$.organisation_id') = ? LIMIT 1");
    row.add(user_id).add(organisation_id);
    return row.step();
}

bool Memberships::created_organisation(const std::string& user_id, const std::string& organisation_id) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare("SELECT 1 FROM documents WHERE collection = 'organisations' AND id = ? AND created_by = ?");
    row.add(organisation_id).add(user_id);
    return row.step();
}

}  // namespace halvex
