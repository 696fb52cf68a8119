#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// One setting: a key within a scope of a user, an organisation or both (empty text = not part of the
// scope), holding a JSON value as text.
struct SettingRecord {
    std::string id;
    std::string user_id;
    std::string organisation_id;
    std::string key;
    std::string value_json;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// A settings read: the members present are filters, absent ones match anything.
struct SettingsFilter {
    std::optional<std::string> user_id;
    std::optional<std::string> organisation_id;
    std::optional<std::string> key;
    std::optional<std::string> key_prefix;
    std::size_t limit = 0;  // 0: no limit
};

// Whose settings a caller may see: records whose user part is empty or the caller, and whose
// organisation part is empty or one of the caller's organisations.
struct SettingsReader {
    std::string user_id;
    std::vector<std::string> organisation_ids;
};

class SettingsStore {
public:
    explicit SettingsStore(Database& database) : m_database(database) {}

    // Matching records the reader may see, most recently updated first.
    std::vector<SettingRecord> list(const SettingsFilter& filter, const SettingsReader& reader);
    // Replaces the value of the record with exactly this key and scope, or creates it.
    SettingRecord upsert(const std::string& user_id, const std::string& organisation_id, const std::string& key,
                         const std::string& value_json);

private:
    Database& m_database;
};

}  // namespace halvex
