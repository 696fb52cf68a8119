#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage/statement.h"

namespace halvex {

class Database;

// A connection borrowed from the pool for the length of one operation.
class Connection {
public:
    Connection(Database& owner, sqlite3* handle) : m_owner(&owner), m_handle(handle) {}
    ~Connection();
    Connection(Connection&& other) noexcept : m_owner(other.m_owner), m_handle(other.m_handle) { other.m_handle = nullptr; }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(const std::string& sql) { return Statement(m_handle, sql); }
    void execute(const std::string& sql);  // runs statements without parameters
    std::int64_t changes() const { return sqlite3_changes(m_handle); }

private:
    Database* m_owner;
    sqlite3* m_handle;
};

// A write transaction that rolls back unless committed. BEGIN IMMEDIATE takes the write lock up front,
// so read-then-write sequences cannot be interleaved by another writer.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// One SQLite file in WAL mode with foreign keys on and full sync, so an acknowledged write survives a
// crash of the process. Connections are pooled: WAL lets readers run beside the single writer.
class Database {
public:
    explicit Database(std::filesystem::path file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Connection connect();

private:
    friend class Connection;
    sqlite3* open_handle();
    void give_back(sqlite3* handle);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<sqlite3*> m_idle;
};

}  // namespace halvex
