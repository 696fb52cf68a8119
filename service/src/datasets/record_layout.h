#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace halvex {

// How a source's rows are laid out in SQL, the same for a question's private copy and for a kept
// table. Column N of the source becomes three SQL columns named by position only (never by the
// source's own header): vN the typed value, tN the lower-case text, oN the text as stored; "row_id" is
// the row's index in the source. SQLite allows 2,000 columns per table, so a wide source is split into
// parts of `columns_per_part` columns, each with its row_id.
struct RecordLayout {
    static constexpr std::size_t columns_per_part = 600;

    static std::string typed(std::size_t column) { return "v" + std::to_string(column); }
    static std::string lowered(std::size_t column) { return "t" + std::to_string(column); }
    static std::string original(std::size_t column) { return "o" + std::to_string(column); }

    static std::size_t parts(std::size_t columns);
    // The source columns [first, end) of `part`.
    static std::size_t first_column(std::size_t part) { return part * columns_per_part; }
    static std::size_t end_column(std::size_t part, std::size_t columns);
    // "<base>" for the first part, "<base>_<part>" for the others.
    static std::string part_name(const std::string& base, std::size_t part);

    static std::string create_sql(const std::string& table, std::size_t part, std::size_t columns);
    // INSERT with row_id first, then three values per column of the part, all parameters.
    static std::string insert_sql(const std::string& table, std::size_t part, std::size_t columns);
    // `base`, joined with the other parts that hold any of `used`.
    static std::string from(const std::string& base, const std::vector<std::size_t>& used);
};

}  // namespace halvex
