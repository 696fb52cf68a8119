#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datasets/kept_columns.h"
#include "datasets/organisation_records.h"
#include "storage/database.h"

namespace halvex {

// The stored records of an organisation's integrations kept as tables in the record layout, one per
// source, built from its integration_data documents. A build is stamped with the organisation's record
// version read before its documents were read: a write since then leaves the build stale.

// One source of a build: what the documents said of it, and the table holding its stored rows.
struct RecordTable {
    std::string integration_id;
    std::string endpoint_id;
    std::string name;  // named by the documents (the configuration's name is applied when read)
    std::string type;
    std::vector<KeptColumn> columns;  // with the most common kind of each column's values
    std::size_t rows = 0;             // rows in the table
    std::size_t total_rows = 0;       // rows the source holds, counting those beyond the stored ones
    bool truncated = false;
    std::string last_synced_at;
    std::string table;
};

// A column's kind as a record table's columns name it ("number", "date", "text", or "missing" for a
// column without values); `analyst_kind` reads it back.
const char* record_kind_name(DatasetValue::Kind kind);

// The version of the organisation's integration_data documents: it moves on every write to them.
std::int64_t record_version(Connection& connection, const std::string& organisation_id);

// The sources of the organisation's newest build when it carries `version`, else nothing.
std::optional<std::vector<RecordTable>> current_record_tables(Connection& connection, const std::string& organisation_id, std::int64_t version);

// Writes `records` as a new build stamped with `version`, in one transaction on `connection`, and drops
// the builds before the one it replaces (which questions already under way may still read). Returns
// the new build's sources, or those of the newest build when it already carries `version` or a later
// one (built by a question asked meanwhile).
std::vector<RecordTable> write_record_tables(Connection& connection, const std::string& organisation_id, std::int64_t version,
                                             const OrganisationRecords& records);

// Drops the tables of the integration's sources in every build of the organisation, within the caller's
// transaction on `connection`.
void drop_record_tables(Connection& connection, const std::string& organisation_id, const std::string& integration_id);

}  // namespace halvex
