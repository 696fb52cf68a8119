/*
 * Loads a whole file in steps that each open a connection of their own, so all state between them
 * sits in the dataset_imports row and the rows table it names. start checks the row allowance,
 * writes that row and creates the empty table; add_rows appends batches and moves the row's
 * counter on; finish demands a complete count and turns the same table into the source's kept
 * table without copying it. cancel and drop_unfinished remove row and table instead. Except for
 * drop_unfinished, each later step finds the import by both its id and the user who started it.
 */
#include "datasets/dataset_imports.h"

#include <algorithm>


#include "core/clock.h"
#include "core/figure_format.h"
#include "core/json_body.h"
#include "crypto/unique_id.h"
#include "datasets/dataset_audit.h"
#include "datasets/kept_cell.h"
#include "datasets/kept_indexes.h"
#include "datasets/record_layout.h"
#include "datasets/record_rows_writer.h"
#include "datasets/source_writes.h"
#include "seed/file_import_records.h"
#include "storage/database_error.h"

namespace halvex {

namespace {

// An import as stored in dataset_imports.
struct StoredImport {
    std::string id;
    std::string organisation_id;
    std::string user_id;
    std::string dataset_id;
    bool replaces = false;
    std::string name;
    std::string type;
    std::vector<KeptColumn> columns;
    std::size_t total_rows = 0;
    // Doubles as the number of the next row: after 5,000 rows, numbered 0 to 4,999, the next batch
    // begins at 5,000.
    std::size_t rows_received = 0;
    bool ai_feed_enabled = true;
    bool push_to_knowledge = false;
    std::string table;
};

// stored_import_of reads these columns by position, so a change to their order or number must be
// made in both places.
constexpr const char* import_columns =
    "SELECT id, organisation_id, user_id, dataset_id, replaces, name, type, columns_json, total_rows, rows_received, ai_feed_enabled, "
    "push_to_knowledge, table_name FROM dataset_imports ";

StoredImport stored_import_of(const Statement& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.integer(4) != 0, row.text(5), row.text(6),
            kept_columns_of(nlohmann::json::parse(row.text(7))), static_cast<std::size_t>(row.integer(8)),
            static_cast<std::size_t>(row.integer(9)), row.integer(10) != 0, row.integer(11) != 0, row.text(12)};
}

// The user is part of the condition, so another user's import gets the same answer as one that
// does not exist. The id comes from the caller, so at most 64 characters of it are repeated in the
// message.
Result<StoredImport> find_import(Connection& connection, const std::string& import_id, const std::string& user_id) {
    Statement row = connection.prepare(std::string(import_columns) + "WHERE id = ? AND user_id = ?");
    row.add(import_id).add(user_id);
    if (!row.step()) return not_found("There is no import " + import_id.substr(0, 64) + " of yours in progress.", "import_not_found");
    return stored_import_of(row);
}

std::string row_count_text(std::size_t rows) { return grouped_count(rows) + (rows == 1 ? " row" : " rows"); }

// Batches commit without waiting for the disk (synchronous=NORMAL, which in WAL mode still keeps the
// database whole after a crash): a batch lost to a power cut leaves its import short of rows, which the
// finish refuses, and the finish commits with the full sync of every other write, taking the batches
// before it along.
class UnsyncedBatch {
public:
    explicit UnsyncedBatch(Connection& connection) : m_connection(connection) { m_connection.execute("PRAGMA synchronous=NORMAL"); }
    ~UnsyncedBatch() {
        try {
            m_connection.execute("PRAGMA synchronous=FULL");
        } catch (const DatabaseError&) {
            // Only a connection that no longer works refuses a pragma.
        }
    }
    UnsyncedBatch(const UnsyncedBatch&) = delete;
    UnsyncedBatch& operator=(const UnsyncedBatch&) = delete;

private:
    Connection& m_connection;
};

// The first rows as the text the file held, for the records every reader of the source relies on.
Table first_rows_table(Connection& connection, const StoredImport& import) {
    Table table;
    for (const KeptColumn& column : import.columns) table.headers.push_back(column.name);
    for (const auto& row : read_record_rows(connection, import.table, import.columns.size(), stored_rows_per_file)) {
        std::vector<std::string> texts;
        for (const DatasetValue& value : row) texts.push_back(value.text);
        table.rows.push_back(std::move(texts));
    }
    return table;
}

// The workspace's list with the source's entry: kept (with its sync time renewed) when it is there, else
// put first as a new file import's entry.
nlohmann::json list_with_entry(nlohmann::json list, const nlohmann::json& entry) {
    for (nlohmann::json& existing : list)
        if (existing.is_object() && text_member(existing, "id") == text_member(entry, "id")) {
            // Only the sync fields change, so the entry keeps its place in the list and whatever
            // else it holds.
            existing["lastSyncAt"] = entry["lastSyncAt"];
            existing["lastSyncStatus"] = entry["lastSyncStatus"];
            return list;
        }
    list.insert(list.begin(), entry);
    return list;
}

// Needs the caller's transaction, so that the table and the row naming it go together. The column
// count tells how many part tables the rows are spread over.
void drop_import(Connection& connection, const StoredImport& import) {
    drop_record_table(connection, import.table, import.columns.size());
    connection.prepare("DELETE FROM dataset_imports WHERE id = ?").add(import.id).run();
}

}  // namespace

Result<StartedImport> DatasetImports::start(const ImportRequest& request) {
    Connection connection = m_kept.database().connect();
    Transaction transaction(connection);
    std::size_t held = m_kept.rows_held(request.organisation_id);
    std::optional<KeptDataset> replaced = request.replaces ? m_kept.find(request.organisation_id, *request.replaces) : std::nullopt;
    std::size_t freed = replaced ? replaced->rows : 0;
    // A replacement gives back the rows of the dataset it replaces. With 4,900,000 rows held,
    // 200,000 of them in the replaced dataset, a file of 300,000 comes to exactly 5,000,000 and
    // passes the default limit; one row more is refused. The min keeps the unsigned subtraction
    // from wrapping below zero.
    if (held - std::min(held, freed) + request.total_rows > m_limits.rows_per_organisation)
        return Error{413, "dataset_storage_full",
                     "This file has " + row_count_text(request.total_rows) + ", and the organisation keeps " + row_count_text(held) +
                         " of at most " + grouped_count(m_limits.rows_per_organisation) + ", so it was not imported. Delete a data source to make room."};
    StartedImport started{unique_id(), request.replaces.value_or("file_" + unique_id())};
    // The import's own id names the table, so it can stand beside the kept table of the source
    // being replaced until finish drops that one.
    std::string table = "kept_rows_" + started.import_id;
    std::int64_t now = now_ms();
    connection
        .prepare("INSERT INTO dataset_imports (id, organisation_id, user_id, dataset_id, replaces, name, type, columns_json, total_rows, "
                 "ai_feed_enabled, push_to_knowledge, table_name, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .add(started.import_id).add(request.organisation_id).add(request.user_id).add(started.dataset_id)
        .add(static_cast<std::int64_t>(request.replaces ? 1 : 0)).add(request.name).add(request.type)
        .add(kept_columns_json(request.columns).dump()).add(static_cast<std::int64_t>(request.total_rows))
        .add(static_cast<std::int64_t>(request.ai_feed_enabled)).add(static_cast<std::int64_t>(request.push_to_knowledge)).add(table)
        .add(now).add(now)
        .run();
    // A wide file is split over several tables, each with a limited number of columns. They are
    // committed together with the import row, so neither exists without the other.
    for (std::size_t part = 0; part < RecordLayout::parts(request.columns.size()); ++part)
        connection.execute(RecordLayout::create_sql(table, part, request.columns.size()));
    transaction.commit();
    return started;
}

Result<std::size_t> DatasetImports::add_rows(const std::string& import_id, const std::string& user_id, const std::string& body) {
    Connection connection = m_kept.database().connect();
    // SQLite does not change this setting inside a transaction, so the guard is declared first: it
    // acts before the transaction begins and, being destroyed after it, puts the setting back once
    // the transaction has ended.
    UnsyncedBatch unsynced(connection);
    Transaction transaction(connection);
    auto import = find_import(connection, import_id, user_id);
    if (!import) return import.error();
    std::size_t columns = import->columns.size();
    RecordRowsWriter writer(connection, import->table, columns);
    std::vector<DatasetValue> values(columns);
    std::size_t received = import->rows_received;
    // Each row is written as soon as it is read; a refusal on the way rolls back every row of the batch.
    auto read = read_import_batch(body, KeptRowLimits::rows_per_batch, columns, [&](std::span<const BatchCell> row) -> Status {
        // Position within this batch, from 1: with 5,000 rows received before and received at
        // 5,002, the row at hand is the batch's third.
        std::size_t number = received - import->rows_received + 1;
        if (row.size() != columns)
            return bad_request("Row " + std::to_string(number) + " of the batch has " + std::to_string(row.size()) + " cells; the dataset has " +
                               std::to_string(columns) + " columns.");
        // Checked before the write, so a batch that ends exactly on the declared total is
        // accepted. With 10 declared and 8 received, the third row of the batch is refused, and
        // its first two are rolled back with it.
        if (received == import->total_rows)
            return Error{413, "too_many_rows", "The import declared " + row_count_text(import->total_rows) + " and has received " +
                                                   grouped_count(import->rows_received) + "; this batch would pass that with its row " +
                                                   grouped_count(number) + "."};
        for (std::size_t column = 0; column < columns; ++column) values[column] = kept_cell(row[column]);
        writer.append(static_cast<std::int64_t>(received++), values);
        return success();
    });
    if (!read) return read.error();
    // The count is committed with the rows it counts. The new updated_at also keeps an active
    // import from being taken as stale by drop_unfinished.
    connection.prepare("UPDATE dataset_imports SET rows_received = ?, updated_at = ? WHERE id = ?")
        .add(static_cast<std::int64_t>(received)).add(now_ms()).add(import_id)
        .run();
    transaction.commit();
    return received;
}

Result<FinishedImport> DatasetImports::finish(const std::string& import_id, const std::string& user_id) {
    Connection connection = m_kept.database().connect();
    auto import = find_import(connection, import_id, user_id);
    if (!import) return import.error();
    // Once the count is complete add_rows takes no further row, so the import read here still
    // holds when the transaction below starts.
    if (import->rows_received != import->total_rows)
        return conflict("The import has received " + grouped_count(import->rows_received) + " of its " + row_count_text(import->total_rows) +
                            "; send the rest before finishing it.",
                        "import_incomplete");
    std::int64_t now = now_ms();
    Table first_rows = first_rows_table(connection, *import);
    FileImportSource file{import->name, import->type, first_rows, import->total_rows, import->ai_feed_enabled, import->push_to_knowledge};
    FileImportRecords records = file_import_records(file, import->dataset_id, import->organisation_id, now);
    std::vector<std::pair<std::string, nlohmann::json>> quota_check;
    for (const nlohmann::json& document : records.documents) quota_check.emplace_back(unique_id(), document);
    Status room = m_record_quota.admits(import->organisation_id, quota_check);
    if (!room) return room.error();

    Transaction transaction(connection);
    // The checks above ran outside the transaction, and a cancel or another finish may have
    // removed the import since.
    auto still_there = find_import(connection, import_id, user_id);
    if (!still_there) return still_there.error();
    auto list = read_source_list(connection, user_id, import->organisation_id);
    if (!list) return list.error();
    // An import started as a replacement counts as one even if the old source has no kept table; a
    // kept table found under this id makes it one as well.
    bool replaced = import->replaces;
    if (std::optional<KeptDataset> old = find_kept(connection, import->organisation_id, import->dataset_id)) {
        drop_record_table(connection, old->table, old->columns.size());
        connection.prepare("DELETE FROM kept_datasets WHERE organisation_id = ? AND dataset_id = ?").add(import->organisation_id).add(import->dataset_id).run();
        replaced = true;
    }
    // Old records have to go first: they carry the same dataset id as the new ones, which a later
    // delete would take along.
    delete_source_records(connection, import->organisation_id, import->dataset_id);
    insert_source_records(connection, records.documents, user_id);
    write_source_list(connection, user_id, import->organisation_id, list_with_entry(std::move(*list), records.config_entry));
    std::string name = source_name_of(import->name);
    connection.prepare("INSERT INTO kept_datasets (organisation_id, dataset_id, name, type, columns_json, row_count, table_name, imported_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .add(import->organisation_id).add(import->dataset_id).add(name).add(import->type).add(nlohmann::json{{"columns", kept_columns_json(import->columns)}}.dump())
        .add(static_cast<std::int64_t>(import->total_rows)).add(import->table).add(now)
        .run();
    // Built only now that all rows are in, so the batches did not have to keep these indexes up to
    // date.
    for (const std::string& statement : kept_index_statements(import->table, import->columns)) connection.execute(statement);
    // Only the row is removed. drop_import would also drop the table, which now belongs to the
    // kept dataset.
    connection.prepare("DELETE FROM dataset_imports WHERE id = ?").add(import_id).run();
    std::string action = replaced ? "replaced" : "imported";
    record_dataset_action(connection, user_id, import->organisation_id, "dataset." + action, import->dataset_id,
                          (replaced ? "Replaced " : "Imported ") + name + " with " + row_count_text(import->total_rows) + ".");
    transaction.commit();
    KeptDataset dataset{import->organisation_id, import->dataset_id, name, import->type, import->columns, import->total_rows, import->table, now};
    return FinishedImport{std::move(dataset), replaced};
}

Status DatasetImports::cancel(const std::string& import_id, const std::string& user_id) {
    Connection connection = m_kept.database().connect();
    Transaction transaction(connection);
    auto import = find_import(connection, import_id, user_id);
    if (!import) return import.error();
    drop_import(connection, *import);
    transaction.commit();
    return success();
}

std::size_t DatasetImports::drop_unfinished(std::int64_t before_ms) {
    Connection connection = m_kept.database().connect();
    std::vector<StoredImport> stale;
    {
        // Collected in full first, because SQLite does not drop a table while a statement is still
        // reading on the same connection; the block ends the statement before the first drop.
        Statement rows = connection.prepare(std::string(import_columns) + "WHERE updated_at < ?");
        rows.add(before_ms);
        while (rows.step()) stale.push_back(stored_import_of(rows));
    }
    for (const StoredImport& import : stale) {
        // One transaction per import, so a failure midway leaves the earlier ones dropped and the
        // rest intact for the next call.
        Transaction transaction(connection);
        drop_import(connection, import);
        transaction.commit();
    }
    return stale.size();
}

}  // namespace halvex
