/*
 * Pools SQLite handles for one database file. connect takes an idle handle or opens another, and
 * the Connection gives it back when destroyed, so the pool grows to the number in use at once. A
 * Transaction refers to its Connection and must end before it, or the handle would return to the
 * pool with the transaction open.
 */
#include "storage/database.h"

#include "storage/database_error.h"

namespace halvex {

Connection::~Connection() {
    // A moved-from connection holds null and gives nothing back, so a handle returns to the pool
    // once.
    if (m_handle) m_owner->give_back(m_handle);
}

void Connection::execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown database error";
        sqlite3_free(message);
        throw DatabaseError(text, sqlite3_extended_errcode(m_handle));
    }
}

Transaction::Transaction(Connection& connection) : m_connection(connection) { m_connection.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (m_done) return;
    try {
        m_connection.execute("ROLLBACK");
    } catch (const DatabaseError&) {
        // The transaction is already gone (the error that aborted it ended it too).
    }
}

void Transaction::commit() {
    // If COMMIT throws, m_done stays false and the destructor still attempts the rollback.
    m_connection.execute("COMMIT");
    m_done = true;
}

// Opening the first handle here makes an unusable file fail at construction rather than at the
// first query.
Database::Database(std::filesystem::path file) : m_file(std::move(file)) { give_back(open_handle()); }

Database::~Database() {
    // Closes idle handles only; borrowed ones come back through m_owner, so each Connection must
    // be gone before the Database is.
    for (sqlite3* handle : m_idle) sqlite3_close_v2(handle);
}

sqlite3* Database::open_handle() {
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_file.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close_v2(handle);
        throw DatabaseError("cannot open " + m_file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(handle, 1);
    // Waits up to 10,000 ms for another connection's lock before reporting the database as busy.
    sqlite3_busy_timeout(handle, 10000);
    char* message = nullptr;
    // Foreign keys and the sync level are set per connection, so each new handle needs them again.
    if (sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", nullptr,
                     nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown database error";
        sqlite3_free(message);
        sqlite3_close_v2(handle);
        throw DatabaseError("cannot open " + m_file.string() + ": " + text);
    }
    return handle;
}

Connection Database::connect() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            sqlite3* handle = m_idle.back();
            m_idle.pop_back();
            return Connection(*this, handle);
        }
    }
    // The lock is already released here, so a slow open does not hold up others that take or
    // return handles.
    return Connection(*this, open_handle());
}

void Database::give_back(sqlite3* handle) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(handle);
}

}  // namespace halvex
