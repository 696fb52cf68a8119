/*
 * Wraps one SQLite statement from preparing to finalizing. Callers bind values, then step through
 * the rows and read columns, or call run() when the rows do not matter; reset() starts another
 * round. Parameters count from 1, columns from 0. The connection is borrowed and must outlive the
 * object, because step() reads its error details from it.
 */
#include "storage/statement.h"

#include "storage/database_error.h"

namespace halvex {

Statement::Statement(sqlite3* connection, const std::string& sql) : m_connection(connection) {
    if (sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(connection));
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

Statement& Statement::bind(int index, const std::string& value) {
    // SQLite takes its own copy here, so the value may be a temporary, as it is in
    // bind_json_scalar().
    sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind_unowned(int index, std::string_view value) {
    // A view of nothing may have no address; SQLite would read that as NULL rather than empty text.
    sqlite3_bind_text(m_statement, index, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

Statement& Statement::bind_null(int index) {
    sqlite3_bind_null(m_statement, index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    return value ? bind(index, *value) : bind_null(index);
}

Statement& Statement::bind_json_scalar(int index, const nlohmann::json& value) {
    if (value.is_string()) return bind(index, value.get<std::string>());
    if (value.is_boolean()) return bind(index, static_cast<std::int64_t>(value.get<bool>() ? 1 : 0));
    // Must come before is_number(), which is also true for integers and would bind 7 as 7.0. Null,
    // arrays and objects fall through to NULL.
    if (value.is_number_integer()) return bind(index, value.get<std::int64_t>());
    if (value.is_number()) return bind(index, value.get<double>());
    return bind_null(index);
}

bool Statement::step() {
    int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    throw DatabaseError(sqlite3_errmsg(m_connection), sqlite3_extended_errcode(m_connection));
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // SQLite keeps the old bindings through a reset; only the index restarts, so the next add()
    // binds parameter 1.
    sqlite3_reset(m_statement);
    m_next_index = 0;
}

std::string Statement::text(int column) const {
    // Fetch the text before its size: the fetch may convert the value to UTF-8 and so change the
    // byte count. NULL reads as empty text.
    auto bytes = sqlite3_column_text(m_statement, column);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

}  // namespace halvex
