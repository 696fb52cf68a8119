#pragma once

#include <sqlite3.h>

#include <stdexcept>

namespace halvex {

// A failure of the database itself (disk full, corrupt file, constraint). Stores catch the constraint
// cases they expect; anything else reaches the request boundary and becomes a 500.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, int code = SQLITE_ERROR)
        : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }
    bool is_unique_violation() const { return m_code == SQLITE_CONSTRAINT_UNIQUE || m_code == SQLITE_CONSTRAINT_PRIMARYKEY; }

private:
    int m_code;
};

}  // namespace halvex
