/*
 * Replaces the contents of dataset sources with what the kept tables hold. Each kept dataset of
 * the organisation is matched to a source by its integration id, or gets a new one, and both ways
 * end in attach_kept_table.
 */
#include "datasets/kept_sources.h"

#include <algorithm>

#include "datasets/kept_reader.h"

namespace halvex {

void attach_kept_table(DatasetSource& source, const KeptDatasets& kept, const KeptDataset& dataset) {
    // Cleared first, so that columns found in stored documents do not mix with those of the
    // import.
    source.columns.clear();
    source.column_kinds.clear();
    for (const KeptColumn& column : dataset.columns) {
        source.columns.push_back(column.name);
        source.column_kinds.push_back(analyst_kind(column.kind));
    }
    // Copied, because the reader's cached rows are shared and const. For a large table these are a
    // selection, so total_rows below comes from the dataset and not from their number.
    source.rows = *kept.reader()->reading_rows(dataset);
    source.total_rows = dataset.rows;
    source.truncated = false;
    source.kept = std::make_shared<const KeptTable>(KeptTable{kept.reader(), dataset.table, dataset.columns.size(), dataset.rows});
}

void attach_kept_tables(OrganisationRecords& records, const KeptDatasets& kept, const std::string& organisation_id) {
    for (const KeptDataset& dataset : kept.list(organisation_id)) {
        auto source = std::find_if(records.sources.begin(), records.sources.end(),
                                   [&dataset](const DatasetSource& candidate) { return candidate.integration_id == dataset.dataset_id; });
        // Updated in place, so the source keeps its name, type and other descriptive fields.
        if (source != records.sources.end()) {
            attach_kept_table(*source, kept, dataset);
            continue;
        }
        DatasetSource added;
        added.integration_id = dataset.dataset_id;
        added.name = dataset.name;
        added.type = dataset.type;
        attach_kept_table(added, kept, dataset);
        records.sources.push_back(std::move(added));
    }
}

}  // namespace halvex
