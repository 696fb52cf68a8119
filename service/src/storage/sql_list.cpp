/*
 * Joins question marks with commas; a count of 0 gives empty text.
 */
#include "storage/sql_list.h"

namespace halvex {

std::string sql_placeholders(std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += index ? ", ?" : "?";
    return text;
}

}  // namespace halvex
