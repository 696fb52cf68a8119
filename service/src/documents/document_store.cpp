/*
 * Keeps documents as rows of one SQL table, with the attributes as JSON text in the data column.
 * The reading methods first build a Condition, whose SQL text and values travel together, then
 * bind it to a statement and turn rows into Document objects. The writing methods go by collection
 * and id and take no owner scope, so ownership has to be settled before they are called. Each
 * method opens its own connection, and writes made inside a transaction take effect at its commit.
 */
#include "documents/document_store.h"

#include "core/clock.h"
#include "storage/database_error.h"
#include "storage/sql_list.h"

namespace halvex {

namespace {

// read_document() reads these columns by position, 0 to 5, so a change to their order has to be
// made in both places.
const char* select_columns = "SELECT collection, id, data, created_by, created_at, updated_at FROM documents ";

// The SQL expression of an attribute. Only names accepted by is_valid_attribute() reach this point,
// and they cannot hold quotes, so the JSON path literal is safe; values are always bound.
std::string attribute_expression(const std::string& attribute) {
    // System attributes are real columns; other names are looked up inside the JSON, so status
    // becomes json_extract(data, '$.status').
    if (attribute == "$id") return "id";
    if (attribute == "$createdAt") return "created_at";
    if (attribute == "$updatedAt") return "updated_at";
    return "json_extract(data, '$." + attribute + "')";
}

Document read_document(const Statement& row) {
    return Document{row.text(0), row.text(1), nlohmann::json::parse(row.text(2)), row.text(3), row.integer(4), row.integer(5)};
}

// WHERE clause for the collection, the owner scope and the equal filters, with its values in order.
struct Condition {
    std::string sql;
    // Binding is by position, so this order must follow the placeholders in sql.
    std::vector<nlohmann::json> values;

    void bind(Statement& statement) const {
        for (const auto& value : values) statement.add_json_scalar(value);
    }
};

// For collection notes, owner user_id in (u1, u2) and a filter status = open, the clause gets four
// placeholders, bound as notes, u1, u2, open.
Condition build_condition(const std::string& collection, const OwnerScope& scope, const std::vector<EqualFilter>& filters) {
    Condition condition{"WHERE collection = ?", {collection}};
    // An empty scope must match no row: the constant 0 makes the clause false, and the early
    // return leaves the collection as the one value to bind.
    if (scope.values.empty()) {
        condition.sql += " AND 0";
        return condition;
    }
    condition.sql += " AND " + attribute_expression(scope.attribute) + " IN (" + sql_placeholders(scope.values.size()) + ")";
    for (const auto& owner : scope.values) condition.values.emplace_back(owner);
    for (const EqualFilter& filter : filters) {
        condition.sql += " AND " + attribute_expression(filter.attribute) + " IN (" + sql_placeholders(filter.values.size()) + ")";
        condition.values.insert(condition.values.end(), filter.values.begin(), filter.values.end());
    }
    return condition;
}

}  // namespace

DocumentPage DocumentStore::list(const std::string& collection, const DocumentQuery& query, const OwnerScope& scope) {
    Condition condition = build_condition(collection, scope, query.filters);
    Connection connection = m_database.connect();
    DocumentPage page;
    Statement count = connection.prepare("SELECT COUNT(*) FROM documents " + condition.sql);
    condition.bind(count);
    count.step();
    page.total = count.integer(0);

    // seq settles ties between equal sort values, so that rows keep a fixed order from page to
    // page. It follows the chosen direction, as in created_at DESC, seq DESC.
    std::string order = "seq";
    if (query.order) {
        const char* direction = query.order->descending ? " DESC" : " ASC";
        order = attribute_expression(query.order->attribute) + direction + ", seq" + direction;
    }
    Statement rows = connection.prepare(select_columns + condition.sql + " ORDER BY " + order + " LIMIT ? OFFSET ?");
    condition.bind(rows);
    rows.add(static_cast<std::int64_t>(query.limit)).add(static_cast<std::int64_t>(query.offset));
    while (rows.step()) page.documents.push_back(read_document(rows));
    return page;
}

std::optional<Document> DocumentStore::get(const std::string& collection, const std::string& id, const OwnerScope& scope) {
    // The id goes in as an ordinary filter beside the scope, so a document outside the scope gives
    // nullopt just like a missing one.
    Condition condition = build_condition(collection, scope, {{"$id", {id}}});
    Connection connection = m_database.connect();
    Statement row = connection.prepare(select_columns + condition.sql);
    condition.bind(row);
    if (!row.step()) return std::nullopt;
    return read_document(row);
}

Result<Document> DocumentStore::create(const std::string& collection, const std::string& id, const nlohmann::json& data,
                                       const std::string& created_by) {
    Document document{collection, id, data, created_by, now_ms(), 0};
    document.updated_at = document.created_at;
    Connection connection = m_database.connect();
    try {
        connection
            .prepare("INSERT INTO documents (collection, id, data, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)")
            .add(collection).add(id).add(data.dump()).add(created_by).add(document.created_at).add(document.updated_at)
            .run();
    } catch (const DatabaseError& error) {
        // Only a taken id is an expected outcome; other database errors go on to the caller as
        // exceptions.
        if (!error.is_unique_violation()) throw;
        return conflict("Document with the requested ID already exists. Try again with a different ID or use ID.unique() to generate a unique ID.",
                        "document_already_exists");
    }
    return document;
}

Result<Document> DocumentStore::update(const std::string& collection, const std::string& id, const nlohmann::json& changes) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    std::optional<Document> stored;
    {
        // The inner block ends this statement before the update is prepared and committed.
        Statement row = connection.prepare(std::string(select_columns) + "WHERE collection = ? AND id = ?");
        row.add(collection).add(id);
        if (row.step()) stored = read_document(row);
    }
    if (!stored) return not_found("Document with the requested ID could not be found.", "document_not_found");
    Document document = std::move(*stored);
    // The merge is shallow: {"a":{"x":1}} changed by {"a":{"y":2}} becomes {"a":{"y":2}}. A null
    // value is stored as null and does not remove the attribute.
    for (const auto& [name, value] : changes.items()) document.data[name] = value;
    document.updated_at = now_ms();
    connection.prepare("UPDATE documents SET data = ?, updated_at = ? WHERE collection = ? AND id = ?")
        .add(document.data.dump()).add(document.updated_at).add(collection).add(id)
        .run();
    transaction.commit();
    return document;
}

void DocumentStore::put_all(const std::string& collection, const std::vector<std::pair<std::string, nlohmann::json>>& documents,
                            const std::string& created_by) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // Read once, so the whole batch carries the same time.
    std::int64_t now = now_ms();
    // An id that occurs twice in the list conflicts with its own first row, so the later
    // attributes win.
    for (const auto& [id, data] : documents)
        connection
            .prepare("INSERT INTO documents (collection, id, data, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at")
            .add(collection).add(id).add(data.dump()).add(created_by).add(now).add(now)
            .run();
    transaction.commit();
}

}  // namespace halvex
