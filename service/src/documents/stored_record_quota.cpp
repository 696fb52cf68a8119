/*
 * Works out what an organisation would hold after a write and compares that with its limits,
 * without writing anything itself. It takes the stored totals, subtracts the records about to be
 * replaced and adds the new ones: 100 stored and 3 written, 2 of them under existing ids, makes
 * 101.
 */
#include "documents/stored_record_quota.h"

#include <algorithm>

#include "storage/sql_list.h"

namespace halvex {

namespace {

// The cast to BLOB makes LENGTH count bytes instead of characters. SUM over no rows is NULL, which
// COALESCE turns into 0.
constexpr const char* organisation_records =
    "SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(data AS BLOB))), 0) FROM documents "
    "WHERE collection = 'integration_data' AND json_extract(data, '$.organisation_id') = ?";

// Ids bound per statement, well below SQLite's limit on parameters.
constexpr std::size_t ids_per_statement = 500;

struct Totals {
    std::size_t records = 0;
    std::size_t bytes = 0;
};

// An aggregate query without GROUP BY gives one row even when nothing matches, so the result of
// step() is not needed.
Totals read_totals(Statement& statement) {
    statement.step();
    return {static_cast<std::size_t>(statement.integer(0)), static_cast<std::size_t>(statement.integer(1))};
}

// Rounds up, so 1 byte shows as 1 and 1048577 bytes as 2.
std::string megabytes(std::size_t bytes) { return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)); }

}  // namespace

Status StoredRecordQuota::admits(const std::string& organisation_id,
                                 const std::vector<std::pair<std::string, nlohmann::json>>& documents) const {
    Connection connection = m_database.connect();
    Statement current = connection.prepare(organisation_records);
    current.add(organisation_id);
    Totals stored = read_totals(current);
    Totals after = stored;
    // 1200 documents take three statements, with 500, 500 and 200 ids.
    for (std::size_t start = 0; start < documents.size(); start += ids_per_statement) {
        std::size_t count = std::min(ids_per_statement, documents.size() - start);
        Statement replaced = connection.prepare(std::string(organisation_records) + " AND id IN (" + sql_placeholders(count) + ")");
        replaced.add(organisation_id);
        for (std::size_t index = start; index < start + count; ++index) replaced.add(documents[index].first);
        Totals gone = read_totals(replaced);
        after.records -= gone.records;
        after.bytes -= gone.bytes;
    }
    for (const auto& [id, data] : documents) {
        after.records += 1;
        // DocumentStore writes this same dump() text, so new and stored sizes are measured alike.
        after.bytes += data.dump().size();
    }
    std::string keeps = "The organisation keeps " + std::to_string(stored.records) + " records (" + megabytes(stored.bytes) + " MiB)";
    // Reaching a limit exactly is still admitted.
    if (after.records > m_limits.max_records)
        return Error{413, "stored_records_full",
                     keeps + "; it may keep at most " + std::to_string(m_limits.max_records) + " records, so these were not stored."};
    if (after.bytes > m_limits.max_bytes)
        return Error{413, "stored_records_full", keeps + "; it may keep at most " + megabytes(m_limits.max_bytes) + " MiB of records, so these were not stored."};
    return success();
}

}  // namespace halvex
