/*
 * Edits the stored lists of data sources and the integration_data documents behind them, on the
 * caller's connection and without a commit of its own. Lists are read through one strict parser,
 * edited as JSON arrays and written back whole, so a caller changing a list reads it first and
 * passes the full result to write_source_list. Records are deleted and inserted as separate steps.
 */
#include "datasets/source_writes.h"

#include "core/clock.h"
#include "core/json_body.h"
#include "core/json_depth.h"
#include "crypto/unique_id.h"

namespace halvex {

namespace {

constexpr const char* list_key = "integrations_config";

// Unwraps one level of JSON text: a stored string whose content is [] is parsed twice and gives an
// empty list. Anything that is not an array after that is a conflict.
Result<nlohmann::json> list_of(const std::string& stored) {
    nlohmann::json value = parse_outside_json(stored);
    if (value.is_string()) value = parse_outside_json(value.get<std::string>());
    if (!value.is_array()) return conflict("The workspace's list of data sources cannot be read, so nothing was changed.", "source_list_unreadable");
    return value;
}

// Removes every entry with this id, duplicates included, and keeps entries that are not objects as
// they are.
nlohmann::json without(const nlohmann::json& list, const std::string& integration_id) {
    nlohmann::json kept = nlohmann::json::array();
    for (const nlohmann::json& entry : list)
        if (!(entry.is_object() && text_member(entry, "id") == integration_id)) kept.push_back(entry);
    return kept;
}

}  // namespace

Result<nlohmann::json> read_source_list(Connection& connection, const std::string& user_id, const std::string& organisation_id) {
    Statement row = connection.prepare("SELECT setting_value FROM settings WHERE setting_key = ? AND user_id = ? AND organisation_id = ?");
    row.add(std::string(list_key)).add(user_id).add(organisation_id);
    if (!row.step()) return nlohmann::json::array();
    return list_of(row.text(0));
}

// Replaces the whole list. When the user already has a row, it keeps its id and created_at, and
// the new ones bound here go unused.
void write_source_list(Connection& connection, const std::string& user_id, const std::string& organisation_id, const nlohmann::json& list) {
    std::int64_t now = now_ms();
    connection
        .prepare("INSERT INTO settings (id, user_id, organisation_id, setting_key, setting_value, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (setting_key, user_id, organisation_id) DO UPDATE SET setting_value = excluded.setting_value, "
                 "updated_at = excluded.updated_at")
        .add(unique_id()).add(user_id).add(organisation_id).add(std::string(list_key)).add(list.dump()).add(now).add(now)
        .run();
}

// All lists are read before the first UPDATE, so one unreadable list returns its error with no
// list changed.
Status remove_from_source_lists(Connection& connection, const std::string& organisation_id, const std::string& integration_id) {
    std::vector<std::pair<std::string, nlohmann::json>> changed;
    {
        Statement rows = connection.prepare("SELECT id, setting_value FROM settings WHERE setting_key = ? AND organisation_id = ?");
        rows.add(std::string(list_key)).add(organisation_id);
        while (rows.step()) {
            auto list = list_of(rows.text(1));
            if (!list) return list.error();
            nlohmann::json rest = without(*list, integration_id);
            // Entries are only ever removed, so an equal size means the source was not listed and
            // the row keeps its updated_at.
            if (rest.size() != list->size()) changed.emplace_back(rows.text(0), std::move(rest));
        }
    }
    for (const auto& [id, list] : changed)
        connection.prepare("UPDATE settings SET setting_value = ?, updated_at = ? WHERE id = ?").add(list.dump()).add(now_ms()).add(id).run();
    return success();
}

std::size_t delete_source_records(Connection& connection, const std::string& organisation_id, const std::string& integration_id) {
    connection
        .prepare("DELETE FROM documents WHERE collection = 'integration_data' AND json_extract(data, '$.organisation_id') = ? "
                 "AND json_extract(data, '$.integration_id') = ?")
        .add(organisation_id).add(integration_id)
        .run();
    // The count belongs to the latest write on the connection, so it is taken before any other
    // statement runs.
    return static_cast<std::size_t>(connection.changes());
}

// The documents must already carry organisation_id and integration_id, by which
// delete_source_records finds them. One call gives all its rows the same timestamp.
void insert_source_records(Connection& connection, const std::vector<nlohmann::json>& documents, const std::string& created_by) {
    std::int64_t now = now_ms();
    for (const nlohmann::json& document : documents)
        connection
            .prepare("INSERT INTO documents (collection, id, data, created_by, created_at, updated_at) VALUES ('integration_data', ?, ?, ?, ?, ?)")
            .add(unique_id()).add(document.dump()).add(created_by).add(now).add(now)
            .run();
}

}  // namespace halvex
