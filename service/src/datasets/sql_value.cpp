/*
 * Turns one cell into its three stored values, all null when the cell is missing.
 */
#include "datasets/sql_value.h"

#include "agent/understanding/question_words.h"

namespace halvex {

std::array<SqlValue, 3> record_cell_values(const DatasetValue& value) {
    if (!value.present()) return {nullptr, nullptr, nullptr};
    SqlValue typed = value.kind == DatasetValue::Kind::number ? SqlValue(value.number)
                     : value.kind == DatasetValue::Kind::date ? SqlValue(value.date_ms)
                                                              : SqlValue(value.text);
    // Numbers and dates keep their text too, so they can also be matched as text.
    return {std::move(typed), lower_case(value.text), value.text};
}

}  // namespace halvex
