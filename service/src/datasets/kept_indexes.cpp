/*
 * Builds, without running them, the SQL statements that index a kept table's date columns and then
 * analyse the parts that hold them.
 */
#include "datasets/kept_indexes.h"

#include <set>

#include "datasets/record_layout.h"

namespace halvex {

std::vector<std::string> kept_index_statements(const std::string& table, const std::vector<KeptColumn>& columns) {
    std::vector<std::string> statements;
    // A set, so that a part with several date columns is analysed once.
    std::set<std::string> indexed_parts;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (columns[column].kind != "date") continue;
        std::string part = RecordLayout::part_name(table, column / RecordLayout::columns_per_part);
        statements.push_back("CREATE INDEX IF NOT EXISTS " + part + "_" + RecordLayout::typed(column) + " ON " + part + " (" + RecordLayout::typed(column) + ")");
        indexed_parts.insert(part);
    }
    // Comes after all the indexes, because ANALYZE gathers statistics only on those that exist.
    for (const std::string& part : indexed_parts) statements.push_back("ANALYZE " + part);
    return statements;
}

}  // namespace halvex
