// The parts of DatasetSource and OrganisationRecords that need no store, apart from the reading of
// the records, so that code checking queries against records can be built without the stores.
#include <algorithm>
#include <map>

#include "datasets/kept_reader.h"
#include "datasets/organisation_records.h"

namespace halvex {

void settle_column_kinds(DatasetSource& source) {
    std::vector<std::map<DatasetValue::Kind, std::size_t>> kind_counts(source.columns.size());
    for (const auto& row : source.rows)
        for (std::size_t column = 0; column < row.size() && column < kind_counts.size(); ++column)
            if (row[column].present()) ++kind_counts[column][row[column].kind];
    source.column_kinds.clear();
    for (const auto& counts : kind_counts) {
        DatasetValue::Kind kind = DatasetValue::Kind::missing;
        std::size_t best = 0;
        for (const auto& [candidate, count] : counts)
            if (count > best) best = count, kind = candidate;
        source.column_kinds.push_back(kind);
    }
}

std::size_t DatasetSource::column_index(const std::string& column) const {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), column) - columns.begin());
}

std::size_t DatasetSource::record_count() const { return kept ? kept->rows : rows.size(); }

std::size_t OrganisationRecords::stored_rows() const {
    std::size_t rows = 0;
    for (const DatasetSource& source : sources) rows += source.record_count();
    return rows;
}

}  // namespace halvex
