#pragma once

#include <string>
#include <vector>

#include "agent/chat/analyst.h"
#include "datasets/dataset_value.h"

namespace halvex::test {

// A data source as a file import would give it: each cell read as text, each column of the kind of its
// last present value.
inline DatasetSource source_of(const std::string& name, const std::vector<std::string>& columns,
                               const std::vector<std::vector<std::string>>& cells) {
    DatasetSource source;
    source.name = name;
    source.type = "csv";
    source.columns = columns;
    for (const auto& row : cells) {
        std::vector<DatasetValue> values;
        for (const auto& cell : row) values.push_back(parse_dataset_value(cell));
        source.rows.push_back(values);
    }
    for (std::size_t column = 0; column < columns.size(); ++column) {
        DatasetValue::Kind kind = DatasetValue::Kind::missing;
        for (const auto& row : source.rows)
            if (row[column].present()) kind = row[column].kind;
        source.column_kinds.push_back(kind);
    }
    source.total_rows = source.rows.size();
    return source;
}

// Hears nothing and never stops the analyst.
class SilentObserver final : public AnalystObserver {
public:
    void tool_started(const std::string&) override {}
    void tool_finished(const std::string&, bool, std::int64_t, const std::string&) override {}
    void finding(const AgentFinding&, const std::string&) override {}
    bool stopped() const override { return false; }
};

}  // namespace halvex::test
