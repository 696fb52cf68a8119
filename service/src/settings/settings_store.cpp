/*
 * Reads and writes the settings table, borrowing a connection for each call. A read assembles its
 * SQL from the reader's scope and the filters present, then binds the values separately. A write
 * is one statement that inserts or updates, so callers need not check first whether the record
 * exists.
 */
#include "settings/settings_store.h"

#include "core/clock.h"
#include "crypto/unique_id.h"
#include "storage/sql_list.h"

namespace halvex {

std::vector<SettingRecord> SettingsStore::list(const SettingsFilter& filter, const SettingsReader& reader) {
    // A reader without organisations gets a plain comparison, as there are no ids to make
    // placeholders for; records that belong to no organisation remain visible.
    std::string organisation_clause = reader.organisation_ids.empty()
                                          ? "organisation_id = ''"
                                          : "organisation_id IN ('', " + sql_placeholders(reader.organisation_ids.size()) + ")";
    // The reader's scope always applies and filters are joined to it with AND, so a filter can
    // narrow what is visible but never widen it.
    std::string sql =
        "SELECT id, user_id, organisation_id, setting_key, setting_value, created_at, updated_at FROM settings "
        "WHERE user_id IN ('', ?) AND " + organisation_clause;
    if (filter.user_id) sql += " AND user_id = ?";
    if (filter.organisation_id) sql += " AND organisation_id = ?";
    if (filter.key) sql += " AND setting_key = ?";
    // Comparing the leading part keeps "%" and "_" in a prefix literal, which LIKE would treat as
    // wildcards. The prefix is needed twice, hence the two values bound below.
    if (filter.key_prefix) sql += " AND substr(setting_key, 1, length(?)) = ?";
    // The rowid settles the order of records updated in the same millisecond.
    sql += " ORDER BY updated_at DESC, rowid DESC";
    if (filter.limit > 0) sql += " LIMIT ?";

    Connection connection = m_database.connect();
    Statement rows = connection.prepare(sql);
    // Values are bound by position, so this order must follow the placeholders in the SQL above,
    // including the conditions on each filter.
    rows.add(reader.user_id);
    for (const auto& organisation_id : reader.organisation_ids) rows.add(organisation_id);
    if (filter.user_id) rows.add(*filter.user_id);
    if (filter.organisation_id) rows.add(*filter.organisation_id);
    if (filter.key) rows.add(*filter.key);
    if (filter.key_prefix) rows.add(*filter.key_prefix).add(*filter.key_prefix);
    if (filter.limit > 0) rows.add(static_cast<std::int64_t>(filter.limit));

    std::vector<SettingRecord> records;
    while (rows.step())
        records.push_back({rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.integer(5), rows.integer(6)});
    return records;
}

SettingRecord SettingsStore::upsert(const std::string& user_id, const std::string& organisation_id, const std::string& key,
                                    const std::string& value_json) {
    std::int64_t now = now_ms();
    Connection connection = m_database.connect();
    Statement row = connection.prepare(
        "INSERT INTO settings (id, user_id, organisation_id, setting_key, setting_value, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (setting_key, user_id, organisation_id) DO UPDATE SET "
        "setting_value = excluded.setting_value, updated_at = excluded.updated_at "
        "RETURNING id, created_at");
    // The new id and creation time only count for an insert. On a conflict the record keeps its
    // own, which is why both are read back through RETURNING.
    row.add(unique_id()).add(user_id).add(organisation_id).add(key).add(value_json).add(now).add(now);
    row.step();
    SettingRecord record{row.text(0), user_id, organisation_id, key, value_json, row.integer(1), now};
    row.run();
    return record;
}

}  // namespace halvex
