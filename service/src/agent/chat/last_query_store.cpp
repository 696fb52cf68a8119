/*
 * Keeps one JSON text per conversation in a database table; keep replaces or deletes the row and
 * last reads it back, each over a connection of its own.
 */
#include "agent/chat/last_query_store.h"

#include "core/clock.h"

namespace halvex {

void LastQueryStore::keep(const std::string& conversation_id, const nlohmann::json& query) {
    Connection connection = m_database.connect();
    if (query.is_null()) {
        connection.prepare("DELETE FROM conversation_last_queries WHERE conversation_id = ?").add(conversation_id).run();
        return;
    }
    // A second query for the same conversation updates its row instead of adding one, which needs
    // conversation_id to be unique in the table.
    connection
        .prepare("INSERT INTO conversation_last_queries (conversation_id, query_json, updated_at) VALUES (?, ?, ?) "
                 "ON CONFLICT (conversation_id) DO UPDATE SET query_json = excluded.query_json, updated_at = excluded.updated_at")
        .add(conversation_id).add(query.dump()).add(now_ms())
        .run();
}

nlohmann::json LastQueryStore::last(const std::string& conversation_id) {
    Connection connection = m_database.connect();
    Statement statement = connection.prepare("SELECT query_json FROM conversation_last_queries WHERE conversation_id = ?");
    statement.add(conversation_id);
    if (!statement.step()) return nullptr;
    // Parsing without exceptions marks malformed text as discarded, and it then counts as no kept
    // query instead of failing the turn.
    nlohmann::json query = nlohmann::json::parse(statement.text(0), nullptr, false);
    return query.is_discarded() ? nlohmann::json() : query;
}

}  // namespace halvex
