/*
 * Keeps conversations and their exchanges in two tables and moves an exchange through its states.
 * A streamed answer starts with begin_exchange, whose number is then the key for
 * save_partial_answer while text arrives and for finish_exchange at the end; append_exchange
 * stores an exchange in one go instead. mark_stopped may come in between, and the later writes
 * respect it. Each method opens its own connection, so the database is what they share, and
 * methods that write to both tables do so in one transaction.
 */
#include "conversations/conversation_store.h"

#include "core/clock.h"
#include "crypto/unique_id.h"
#include "storage/sql_list.h"

namespace halvex {

namespace {

// read_conversation reads these columns by position, so the order here, its indexes and the fields
// of ConversationRecord have to change together.
constexpr const char* conversation_columns = "id, user_id, organisation_id, name, source, created_at, updated_at";

ConversationRecord read_conversation(const Statement& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.integer(5), row.integer(6)};
}

// "50%_off" → "%50\\%\\_off%": a LIKE pattern that finds the text as it is, anywhere.
std::string like_pattern(const std::string& text) {
    // The outer "%" signs match any text before and after. The backslash is escaped too, as it is
    // the escape character named in the query; a text ending in one would otherwise escape the
    // closing "%".
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// Parses without exceptions: text that isn't valid JSON becomes null, so one bad column doesn't
// keep the rest of a conversation from loading.
nlohmann::json parse_stored(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

}  // namespace

ConversationRecord ConversationStore::create(const std::string& user_id, const std::string& organisation_id,
                                             const std::string& name, const std::string& source) {
    // One clock reading serves both times, so a new conversation has equal created_at and
    // updated_at.
    std::int64_t now = now_ms();
    ConversationRecord record{unique_id(), user_id, organisation_id, name, source, now, now};
    Connection connection = m_database.connect();
    connection
        .prepare("INSERT INTO conversations (id, user_id, organisation_id, name, source, created_at, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .add(record.id).add(record.user_id).add(record.organisation_id).add(record.name).add(record.source)
        .add(record.created_at).add(record.updated_at)
        .run();
    return record;
}

// A created_at of 0 means now. Any other value is kept and also becomes the conversation's
// updated_at, by which list sorts.
void ConversationStore::append_exchange(const std::string& conversation_id, ConversationExchange exchange) {
    if (exchange.created_at == 0) exchange.created_at = now_ms();
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    connection
        .prepare("INSERT INTO conversation_exchanges (conversation_id, query, answer, sources, usage, rich_response, created_at, status) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .add(conversation_id).add(exchange.query).add(exchange.answer).add(exchange.sources.dump())
        .add(exchange.usage.dump()).add(exchange.rich_response.dump()).add(exchange.created_at).add(exchange.status)
        .run();
    connection.prepare("UPDATE conversations SET updated_at = ? WHERE id = ?").add(exchange.created_at).add(conversation_id).run();
    transaction.commit();
}

std::int64_t ConversationStore::begin_exchange(const std::string& conversation_id, const std::string& query, bool replace_last) {
    std::int64_t now = now_ms();
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // Has to run before the insert, or the new exchange would itself be the last one with this
    // query and be deleted. If the last exchange, say seq 7, asked the same question, it goes; if
    // it asked another, it stays. In an empty conversation MAX is NULL and nothing matches.
    if (replace_last)
        connection
            .prepare("DELETE FROM conversation_exchanges WHERE query = ? AND seq = "
                     "(SELECT MAX(seq) FROM conversation_exchanges WHERE conversation_id = ?)")
            .add(query).add(conversation_id)
            .run();
    connection
        .prepare("INSERT INTO conversation_exchanges (conversation_id, query, answer, sources, usage, rich_response, created_at, status) "
                 "VALUES (?, ?, '', '[]', 'null', 'null', ?, 'streaming')")
        .add(conversation_id).add(query).add(now)
        .run();
    // last_insert_rowid belongs to the connection, so it is read on the one that made the insert
    // and before any other insert there. The later methods look the exchange up by this value as
    // seq.
    Statement inserted = connection.prepare("SELECT last_insert_rowid()");
    inserted.step();
    std::int64_t exchange = inserted.integer(0);
    connection.prepare("UPDATE conversations SET updated_at = ? WHERE id = ?").add(now).add(conversation_id).run();
    transaction.commit();
    return exchange;
}

void ConversationStore::save_partial_answer(std::int64_t exchange, const std::string& answer) {
    Connection connection = m_database.connect();
    // The status condition makes a late write harmless: once the exchange is finished or stopped,
    // no row matches and its answer isn't replaced by an earlier, shorter text.
    connection.prepare("UPDATE conversation_exchanges SET answer = ? WHERE seq = ? AND status = 'streaming'").add(answer).add(exchange).run();
}

void ConversationStore::finish_exchange(std::int64_t exchange, const ConversationExchange& outcome) {
    std::int64_t now = now_ms();
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // The answer and its data are written even to a stopped exchange; only the status stays
    // "stopped", whatever the outcome brings. An "interrupted" mark gives way to the outcome's
    // status.
    connection
        .prepare("UPDATE conversation_exchanges SET answer = ?, sources = ?, usage = ?, rich_response = ?, "
                 "status = CASE WHEN status = 'stopped' THEN status ELSE ? END WHERE seq = ?")
        .add(outcome.answer).add(outcome.sources.dump()).add(outcome.usage.dump()).add(outcome.rich_response.dump())
        .add(outcome.status).add(exchange)
        .run();
    // The caller holds only the exchange number, so the conversation is found through it. When the
    // exchange has been deleted meanwhile, neither update changes a row.
    connection
        .prepare("UPDATE conversations SET updated_at = ? WHERE id = (SELECT conversation_id FROM conversation_exchanges WHERE seq = ?)")
        .add(now).add(exchange)
        .run();
    transaction.commit();
}

bool ConversationStore::mark_stopped(const std::string& conversation_id, const std::string& user_id) {
    Connection connection = m_database.connect();
    // The join ties the conversation to its user: for another user's conversation MAX is NULL and
    // no row changes. Only the last exchange is considered, so if that one is complete, an older
    // interrupted one is left alone and the result is false.
    connection
        .prepare("UPDATE conversation_exchanges SET status = 'stopped' WHERE status IN ('streaming', 'interrupted') AND seq = "
                 "(SELECT MAX(e.seq) FROM conversation_exchanges e JOIN conversations c ON c.id = e.conversation_id "
                 "WHERE e.conversation_id = ? AND c.user_id = ?)")
        .add(conversation_id).add(user_id)
        .run();
    return connection.changes() > 0;
}

// Covers the exchanges of all conversations, without telling a running answer from a left-over
// one, so it belongs before the first begin_exchange of a run.
void ConversationStore::settle_unfinished() {
    Connection connection = m_database.connect();
    connection.execute("UPDATE conversation_exchanges SET status = 'interrupted' WHERE status = 'streaming'");
}

std::optional<ConversationRecord> ConversationStore::find(const std::string& id, const std::string& user_id) {
    Connection connection = m_database.connect();
    Statement row = connection.prepare(std::string("SELECT ") + conversation_columns + " FROM conversations WHERE id = ? AND user_id = ?");
    row.add(id).add(user_id);
    if (!row.step()) return std::nullopt;
    return read_conversation(row);
}

std::vector<ConversationRecord> ConversationStore::list(const std::string& user_id, const ConversationFilter& filter) {
    std::string sql = std::string("SELECT ") + conversation_columns + " FROM conversations WHERE user_id = ?";
    if (!filter.sources.empty()) sql += " AND source IN (" + sql_placeholders(filter.sources.size()) + ")";
    // EXISTS keeps a conversation to one row however many of its exchanges contain the text.
    if (!filter.text.empty())
        sql += " AND (name LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM conversation_exchanges e WHERE e.conversation_id = conversations.id"
               " AND (e.query LIKE ? ESCAPE '\\' OR e.answer LIKE ? ESCAPE '\\')))";
    // rowid settles the order of conversations updated in the same millisecond, so that pages
    // taken with LIMIT and OFFSET don't depend on an arbitrary order.
    sql += filter.oldest_first ? " ORDER BY updated_at ASC, rowid ASC" : " ORDER BY updated_at DESC, rowid DESC";
    sql += " LIMIT ? OFFSET ?";
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(sql);
    // The binding order repeats the order in which the clauses were added: user, sources, the
    // pattern three times (name, query, answer), limit, offset. A new clause needs its value at
    // the matching place.
    rows.add(user_id);
    for (const auto& source : filter.sources) rows.add(source);
    if (!filter.text.empty()) {
        std::string pattern = like_pattern(filter.text);
        rows.add(pattern).add(pattern).add(pattern);
    }
    rows.add(static_cast<std::int64_t>(filter.limit)).add(static_cast<std::int64_t>(filter.offset));
    std::vector<ConversationRecord> records;
    while (rows.step()) records.push_back(read_conversation(rows));
    return records;
}

// Takes no user id; find is the method that ties a conversation to its user. An unknown id gives
// an empty list.
std::vector<ConversationExchange> ConversationStore::exchanges(const std::string& conversation_id) {
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(
        "SELECT query, answer, sources, usage, rich_response, created_at, status FROM conversation_exchanges "
        "WHERE conversation_id = ? ORDER BY seq");
    rows.add(conversation_id);
    std::vector<ConversationExchange> list;
    while (rows.step())
        list.push_back({rows.text(0), rows.text(1), parse_stored(rows.text(2)), parse_stored(rows.text(3)),
                        parse_stored(rows.text(4)), rows.integer(5), rows.text(6)});
    return list;
}

// Leaves updated_at alone, so a renamed conversation keeps its place in list. The count is of
// matched rows, so setting the same name again still answers true.
bool ConversationStore::rename(const std::string& id, const std::string& user_id, const std::string& name) {
    Connection connection = m_database.connect();
    connection.prepare("UPDATE conversations SET name = ? WHERE id = ? AND user_id = ?").add(name).add(id).add(user_id).run();
    return connection.changes() > 0;
}

bool ConversationStore::remove(const std::string& id, const std::string& user_id) {
    Connection connection = m_database.connect();
    connection.prepare("DELETE FROM conversations WHERE id = ? AND user_id = ?").add(id).add(user_id).run();
    return connection.changes() > 0;
}

}  // namespace halvex
