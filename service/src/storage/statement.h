#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// One prepared SQLite statement. Values are always bound, never spliced into SQL text.
class Statement {
public:
    Statement(sqlite3* connection, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind_null(int index);
    Statement& bind(int index, const std::optional<std::string>& value);
    // Binds text without copying it: `value` must stay as it is until the statement is next reset.
    Statement& bind_unowned(int index, std::string_view value);
    // Binds a JSON scalar with the SQL type json_extract() yields for it (text, integer, real, 0/1).
    Statement& bind_json_scalar(int index, const nlohmann::json& value);
    // Appends to the next free index; the usual way to bind parameters in order.
    template <class T>
    Statement& add(const T& value) {
        return bind(++m_next_index, value);
    }
    Statement& add_json_scalar(const nlohmann::json& value) { return bind_json_scalar(++m_next_index, value); }
    Statement& add_null() { return bind_null(++m_next_index); }
    Statement& add_unowned(std::string_view value) { return bind_unowned(++m_next_index, value); }

    // Advances to the next row; false when the statement is done. Throws on database errors.
    bool step();
    void run();  // steps to completion
    // Makes the statement ready to run again with new values (bound from the first index on).
    void reset();

    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::int64_t integer(int column) const;

private:
    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
    int m_next_index = 0;
};

}  // namespace halvex
