#include "datasets/record_rows_writer.h"

#include <algorithm>

#include "agent/understanding/question_words.h"
#include "datasets/record_layout.h"

namespace halvex {

namespace {

// Text without capitals is its own lower case, so most cells need no lower-case copy.
bool has_upper_case(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

RecordRowsWriter::RecordRowsWriter(Connection& connection, const std::string& table, std::size_t columns)
    : m_columns(columns), m_lowered(columns) {
    for (std::size_t part = 0; part < RecordLayout::parts(columns); ++part)
        // Built in place from the prepared statement (a Statement is never copied or moved).
        m_inserts.emplace_back(new Statement(connection.prepare(RecordLayout::insert_sql(table, part, columns))));
}

void RecordRowsWriter::append(std::int64_t row_id, const std::vector<DatasetValue>& row) {
    for (std::size_t part = 0; part < m_inserts.size(); ++part) {
        Statement& insert = *m_inserts[part];
        insert.reset();
        insert.add(row_id);
        for (std::size_t column = RecordLayout::first_column(part); column < RecordLayout::end_column(part, m_columns); ++column) {
            // The typed value, the lower-case text and the text as stored (see record_cell_values).
            const DatasetValue& value = row[column];
            if (!value.present()) {
                insert.add_null().add_null().add_null();
                continue;
            }
            if (value.kind == DatasetValue::Kind::number) insert.add(value.number);
            else if (value.kind == DatasetValue::Kind::date) insert.add(value.date_ms);
            else insert.add_unowned(value.text);
            std::string_view lowered = value.text;
            if (has_upper_case(value.text)) {
                m_lowered[column] = lower_case(value.text);
                lowered = m_lowered[column];
            }
            insert.add_unowned(lowered).add_unowned(value.text);
        }
        insert.run();
    }
}

}  // namespace halvex
