#include "datasets/kept_sources.h"

#include <algorithm>

namespace halvex {

namespace {

void fill_from_table(DatasetSource& source, const KeptDatasets& kept, const KeptDataset& dataset) {
    source.columns.clear();
    source.column_kinds.clear();
    for (const KeptColumn& column : dataset.columns) {
        source.columns.push_back(column.name);
        source.column_kinds.push_back(analyst_kind(column.kind));
    }
    source.rows = kept.first_rows(dataset, dataset.rows);
    source.total_rows = dataset.rows;
    source.truncated = false;
}

}  // namespace

void load_kept_rows(OrganisationRecords& records, const KeptDatasets& kept, const std::string& organisation_id, std::size_t max_rows) {
    for (const KeptDataset& dataset : kept.list(organisation_id)) {
        if (dataset.rows > max_rows) continue;
        auto source = std::find_if(records.sources.begin(), records.sources.end(),
                                   [&dataset](const DatasetSource& candidate) { return candidate.integration_id == dataset.dataset_id; });
        if (source != records.sources.end()) {
            fill_from_table(*source, kept, dataset);
            continue;
        }
        DatasetSource added;
        added.integration_id = dataset.dataset_id;
        added.name = dataset.name;
        added.type = dataset.type;
        fill_from_table(added, kept, dataset);
        records.sources.push_back(std::move(added));
    }
}

}  // namespace halvex
