#pragma once

#include <cstddef>
#include <string>

namespace halvex {

// "?, ?, ?" with `count` placeholders, for IN (...) lists whose values are bound one by one.
std::string sql_placeholders(std::size_t count);

}  // namespace halvex
