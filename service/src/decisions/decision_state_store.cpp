/*
 * Keeps each decision state as one row of conversation_states, with the state itself stored as
 * JSON text. Both writing methods read the row, or start a fresh one, change it and store it
 * inside a single transaction. Every lookup also filters on the user, so a state is found only for
 * its owner.
 */
#include "decisions/decision_state_store.h"

#include "core/clock.h"
#include "crypto/unique_id.h"
#include "decisions/decision_rules.h"

namespace halvex {

namespace {

// read_record reads these columns by position, so the order here and the indexes there must change
// together.
constexpr const char* columns = "id, user_id, conversation_id, state_json, execution_status";

// Parsing is told not to throw. Text that is broken or is not a JSON object is replaced by an
// initial state carrying the row's id, so callers can count on an object.
DecisionStateRecord read_record(const Statement& row) {
    nlohmann::json state = nlohmann::json::parse(row.text(3), nullptr, false);
    if (!state.is_object()) state = initial_decision_state(row.text(0));
    return {row.text(0), row.text(1), row.optional_text(2).value_or(""), std::move(state), row.text(4)};
}

std::optional<DecisionStateRecord> by_conversation(Connection& connection, const std::string& conversation_id, const std::string& user_id) {
    Statement row = connection.prepare(std::string("SELECT ") + columns +
                                       " FROM conversation_states WHERE conversation_id = ? AND user_id = ?");
    row.add(conversation_id).add(user_id);
    if (!row.step()) return std::nullopt;
    return read_record(row);
}

// The NULL condition keeps a state that is already linked to one conversation from being picked up
// by its id and moved to another.
std::optional<DecisionStateRecord> unlinked(Connection& connection, const std::string& state_id, const std::string& user_id) {
    Statement row = connection.prepare(std::string("SELECT ") + columns +
                                       " FROM conversation_states WHERE id = ? AND user_id = ? AND conversation_id IS NULL");
    row.add(state_id).add(user_id);
    if (!row.step()) return std::nullopt;
    return read_record(row);
}

// Inserts the row, or overwrites it when the id exists. The update part leaves user_id out, so a
// row keeps the user it was created with.
void store(Connection& connection, const DecisionStateRecord& record) {
    // An empty conversation id is passed as an absent value rather than as empty text, because
    // unlinked looks for NULL.
    std::optional<std::string> conversation_id;
    if (!record.conversation_id.empty()) conversation_id = record.conversation_id;
    connection
        .prepare("INSERT INTO conversation_states (id, user_id, conversation_id, state_json, execution_status, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET conversation_id = excluded.conversation_id, "
                 "state_json = excluded.state_json, execution_status = excluded.execution_status, updated_at = excluded.updated_at")
        .add(record.id).add(record.user_id).add(conversation_id).add(record.state.dump()).add(record.execution_status).add(now_ms())
        .run();
}

// The row and the state_id inside the JSON get the same id. Nothing is written until store is
// called.
DecisionStateRecord fresh(const std::string& user_id, const std::string& conversation_id) {
    std::string id = unique_id();
    return {id, user_id, conversation_id, initial_decision_state(id), ""};
}

}  // namespace

nlohmann::json DecisionStateStore::update(const std::string& user_id, const std::string& conversation_id, const std::string& state_id,
                                          const Change& change) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    std::optional<DecisionStateRecord> record;
    if (!conversation_id.empty()) record = by_conversation(connection, conversation_id, user_id);
    // Reached when no conversation was given or it has no state yet, which is how a state begun in
    // a new chat is carried into its conversation.
    if (!record && !state_id.empty()) record = unlinked(connection, state_id, user_id);
    if (!record) record = fresh(user_id, conversation_id);
    if (!conversation_id.empty()) record->conversation_id = conversation_id;
    // The callback runs inside the open transaction, so it should stay short. If it throws,
    // neither store nor commit is reached.
    record->state = change(std::move(record->state));
    // Set after the callback so that the state keeps the row's id whatever the callback returned,
    // both in the table and in the value handed back.
    record->state["state_id"] = record->id;
    store(connection, *record);
    transaction.commit();
    return record->state;
}

std::optional<DecisionStateRecord> DecisionStateStore::find(const std::string& conversation_id, const std::string& user_id) {
    Connection connection = m_database.connect();
    return by_conversation(connection, conversation_id, user_id);
}

void DecisionStateStore::set_execution_status(const std::string& conversation_id, const std::string& user_id, const std::string& status) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // The fallback record is built on each call, even when a row exists; it is then simply
    // discarded, since fresh does not touch the database.
    DecisionStateRecord record = by_conversation(connection, conversation_id, user_id).value_or(fresh(user_id, conversation_id));
    record.execution_status = status;
    // The status is held twice, in its own column and inside the state JSON, and both must be set
    // to stay in agreement.
    record.state["execution_status"] = status;
    store(connection, record);
    transaction.commit();
}

}  // namespace halvex
