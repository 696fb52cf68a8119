/*
 * Keeps an organisation's sources as SQL tables grouped into builds, with record_builds holding
 * each build's version and record_tables describing its tables. A reader takes the record version,
 * asks for the newest build with exactly that version, and otherwise has a new build written from
 * the records. Writing first drops the builds older than the newest, then creates, fills and
 * indexes one set of tables per source before the commit. Table names are found through
 * record_tables, so a table is dropped before its row there is deleted.
 */
#include "datasets/record_tables.h"

#include "core/clock.h"
#include "core/json_depth.h"
#include "datasets/kept_datasets.h"
#include "datasets/kept_indexes.h"
#include "datasets/record_layout.h"
#include "datasets/record_rows_writer.h"

namespace halvex {

namespace {

// The order is shared: record_table_of reads these columns by index 0 to 9, and write_source binds
// its values in the same order after build and position. A change here has to be made in both.
constexpr const char* record_table_columns =
    "integration_id, endpoint_id, name, type, columns_json, row_count, total_rows, truncated, last_synced_at, table_name";

RecordTable record_table_of(const Statement& row) {
    RecordTable table{row.text(0), row.text(1), row.text(2), row.text(3), {}, static_cast<std::size_t>(row.integer(5)),
                      static_cast<std::size_t>(row.integer(6)), row.integer(7) != 0, row.text(8), row.text(9)};
    table.columns = kept_columns_of(parse_outside_json(row.text(4)));
    return table;
}

// Ordering by position gives the sources back in the order they had when the build was written.
std::vector<RecordTable> tables_of_build(Connection& connection, std::int64_t build) {
    Statement rows = connection.prepare(std::string("SELECT ") + record_table_columns + " FROM record_tables WHERE build = ? ORDER BY position");
    rows.add(build);
    std::vector<RecordTable> tables;
    while (rows.step()) tables.push_back(record_table_of(rows));
    return tables;
}

struct Build {
    std::int64_t seq = 0;  // 0: none
    std::int64_t version = 0;
};

// The highest seq is the newest build, whatever its version. Without a build the result keeps seq
// 0, which callers test for.
Build newest_build(Connection& connection, const std::string& organisation_id) {
    Statement newest = connection.prepare("SELECT seq, version FROM record_builds WHERE organisation_id = ? ORDER BY seq DESC LIMIT 1");
    newest.add(organisation_id);
    if (!newest.step()) return {};
    return {newest.integer(0), newest.integer(1)};
}

// Drops the tables of the organisation's builds before `build`, and forgets those builds.
void drop_builds_before(Connection& connection, const std::string& organisation_id, std::int64_t build) {
    // Called with build 5 while 4 and 5 are stored, this drops 4 and leaves 5. Called with 0, when
    // there is no build yet, it finds nothing to drop.
    std::vector<std::int64_t> builds;
    {
        Statement older = connection.prepare("SELECT seq FROM record_builds WHERE organisation_id = ? AND seq < ?");
        older.add(organisation_id).add(build);
        while (older.step()) builds.push_back(older.integer(0));
    }  // a table is not dropped while a statement is under way
    for (std::int64_t dropped : builds) {
        // The column count goes along with the name because a wide source is spread over several
        // part tables.
        for (const RecordTable& table : tables_of_build(connection, dropped)) drop_record_table(connection, table.table, table.columns.size());
        connection.prepare("DELETE FROM record_tables WHERE build = ?").add(dropped).run();
        connection.prepare("DELETE FROM record_builds WHERE seq = ?").add(dropped).run();
    }
}

RecordTable write_source(Connection& connection, std::int64_t build, std::size_t position, const DatasetSource& source) {
    // Build and position make the name unique: the source at position 0 of build 12 gets
    // kept_rows_records_12_0, and its second part, if it has one, adds _1.
    RecordTable table{source.integration_id, source.endpoint_id, source.name, source.type, {}, source.rows.size(), source.total_rows,
                      source.truncated, source.last_synced_at,
                      "kept_rows_records_" + std::to_string(build) + "_" + std::to_string(position)};
    // A column beyond the end of column_kinds is recorded as "missing", so a shorter list of kinds
    // is not read out of range.
    for (std::size_t column = 0; column < source.columns.size(); ++column)
        table.columns.push_back({source.columns[column], record_kind_name(column < source.column_kinds.size() ? source.column_kinds[column] : DatasetValue::Kind::missing)});
    for (std::size_t part = 0; part < RecordLayout::parts(table.columns.size()); ++part)
        connection.execute(RecordLayout::create_sql(table.table, part, table.columns.size()));
    // The writer prepares its INSERT statements on construction, so every part has to exist by
    // now.
    RecordRowsWriter writer(connection, table.table, table.columns.size());
    for (std::size_t row = 0; row < source.rows.size(); ++row) writer.append(static_cast<std::int64_t>(row), source.rows[row]);
    // Indexes are created once the rows are in, so the inserts do not have to maintain them.
    for (const std::string& statement : kept_index_statements(table.table, table.columns)) connection.execute(statement);
    connection
        .prepare("INSERT INTO record_tables (build, position, " + std::string(record_table_columns) + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .add(build).add(static_cast<std::int64_t>(position)).add(table.integration_id).add(table.endpoint_id).add(table.name).add(table.type)
        .add(kept_columns_json(table.columns).dump()).add(static_cast<std::int64_t>(table.rows)).add(static_cast<std::int64_t>(table.total_rows))
        .add(static_cast<std::int64_t>(table.truncated)).add(table.last_synced_at).add(table.table)
        .run();
    return table;
}

}  // namespace

const char* record_kind_name(DatasetValue::Kind kind) {
    switch (kind) {
        case DatasetValue::Kind::number: return "number";
        case DatasetValue::Kind::date: return "date";
        case DatasetValue::Kind::text: return "text";
        default: return "missing";
    }
}

// An organisation without a row counts as version 0, and a build stamped 0 serves it until a row
// with another version appears.
std::int64_t record_version(Connection& connection, const std::string& organisation_id) {
    Statement row = connection.prepare("SELECT version FROM record_versions WHERE organisation_id = ?");
    row.add(organisation_id);
    return row.step() ? row.integer(0) : 0;
}

std::optional<std::vector<RecordTable>> current_record_tables(Connection& connection, const std::string& organisation_id, std::int64_t version) {
    Build newest = newest_build(connection, organisation_id);
    // The versions must be equal here, while write_record_tables also accepts a later one: for
    // version 7, a newest build stamped 8 is refused here but returned there.
    if (newest.seq == 0 || newest.version != version) return std::nullopt;
    return tables_of_build(connection, newest.seq);
}

std::vector<RecordTable> write_record_tables(Connection& connection, const std::string& organisation_id, std::int64_t version,
                                             const OrganisationRecords& records) {
    // The build, its tables and their descriptions become visible to other connections together at
    // the commit, so none of them finds a half-written build as the newest.
    Transaction transaction(connection);
    // A question asked meanwhile may have built these records already (or newer ones): its tables serve.
    Build newest = newest_build(connection, organisation_id);
    if (newest.seq != 0 && newest.version >= version) return tables_of_build(connection, newest.seq);
    // Keeps the newest build, which questions that began before this one may still be reading.
    drop_builds_before(connection, organisation_id, newest.seq);
    connection.prepare("INSERT INTO record_builds (organisation_id, version, built_at) VALUES (?, ?, ?)").add(organisation_id).add(version).add(now_ms()).run();
    // Has to be read before write_source runs, since its inserts on this connection would replace
    // the last row id. The value serves as the new build's seq.
    Statement created = connection.prepare("SELECT last_insert_rowid()");
    created.step();
    std::int64_t build = created.integer(0);
    std::vector<RecordTable> tables;
    for (std::size_t position = 0; position < records.sources.size(); ++position)
        tables.push_back(write_source(connection, build, position, records.sources[position]));
    transaction.commit();
    return tables;
}

// The record_builds rows stay, so a build keeps its version and goes on serving its remaining
// sources, whose positions may then have gaps.
void drop_record_tables(Connection& connection, const std::string& organisation_id, const std::string& integration_id) {
    struct Dropped {
        std::int64_t build, position;
        std::string table;
        std::size_t columns;
    };
    std::vector<Dropped> dropped;
    {
        // The rows written to record_tables carry no organisation, so the join with record_builds
        // keeps another organisation's tables out of the match.
        Statement rows = connection.prepare(
            "SELECT record_tables.build, record_tables.position, record_tables.table_name, record_tables.columns_json FROM record_tables "
            "JOIN record_builds ON record_builds.seq = record_tables.build WHERE record_builds.organisation_id = ? AND record_tables.integration_id = ?");
        rows.add(organisation_id).add(integration_id);
        while (rows.step())
            dropped.push_back({rows.integer(0), rows.integer(1), rows.text(2), kept_columns_of(parse_outside_json(rows.text(3))).size()});
    }  // a table is not dropped while a statement is under way
    for (const Dropped& table : dropped) {
        drop_record_table(connection, table.table, table.columns);
        connection.prepare("DELETE FROM record_tables WHERE build = ? AND position = ?").add(table.build).add(table.position).run();
    }
}

}  // namespace halvex
