#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datasets/dataset_value.h"
#include "storage/database.h"

namespace halvex {

// Appends rows to a table in the record layout (see RecordLayout) within the caller's transaction on
// `connection`: one prepared INSERT per part of the table, run again for every row with the row's
// values bound in place, the cells' texts never copied.
class RecordRowsWriter {
public:
    RecordRowsWriter(Connection& connection, const std::string& table, std::size_t columns);

    // `row` holds one value per column of the table.
    void append(std::int64_t row_id, const std::vector<DatasetValue>& row);

private:
    std::size_t m_columns;
    std::vector<std::unique_ptr<Statement>> m_inserts;  // one per part
    std::vector<std::string> m_lowered;                 // per column: the lower-case text, when it differs
};

}  // namespace halvex
