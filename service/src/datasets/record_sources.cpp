#include "datasets/record_sources.h"

#include "datasets/kept_sources.h"
#include "datasets/record_tables.h"

namespace halvex {

namespace {

DatasetSource source_of(const KeptDatasets& kept, const RecordTable& table) {
    DatasetSource source;
    source.integration_id = table.integration_id;
    source.endpoint_id = table.endpoint_id;
    source.name = table.name;
    source.type = table.type;
    KeptDataset dataset;
    dataset.table = table.table;
    dataset.columns = table.columns;
    dataset.rows = table.rows;
    attach_kept_table(source, kept, dataset);
    // What the records say of the rows of the source beyond those stored.
    source.total_rows = table.total_rows;
    source.truncated = table.truncated;
    source.last_synced_at = table.last_synced_at;
    return source;
}

}  // namespace

OrganisationRecords read_record_sources(const KeptDatasets& kept, DocumentStore& documents, const std::string& organisation_id) {
    Connection connection = kept.database().connect();
    // Read before the documents, so that a write while they are read leaves the new tables stale.
    std::int64_t version = record_version(connection, organisation_id);
    std::optional<std::vector<RecordTable>> tables = current_record_tables(connection, organisation_id, version);
    if (!tables) tables = write_record_tables(connection, organisation_id, version, read_stored_records(documents, organisation_id));
    OrganisationRecords records;
    for (const RecordTable& table : *tables) records.sources.push_back(source_of(kept, table));
    return records;
}

}  // namespace halvex
