#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "storage/database.h"

namespace halvex {

// How many integration records (integration_data documents) one organisation may keep, and how many
// bytes of attributes. Deployment settings: STORED_RECORDS_PER_ORGANISATION and
// STORED_RECORD_MEGABYTES_PER_ORGANISATION.
struct StoredRecordLimits {
    std::size_t max_records = 50'000;
    std::size_t max_bytes = 100 * 1024 * 1024;
};

// Keeps one organisation's stored records within its limits, so that one sync or import cannot fill
// the disk for everyone. Checked before every write of integration_data documents.
class StoredRecordQuota {
public:
    StoredRecordQuota(Database& database, StoredRecordLimits limits) : m_database(database), m_limits(limits) {}

    // Whether the organisation may write `documents` (id and attributes each): a document whose id is
    // already stored replaces that one. Otherwise 413 "stored_records_full", saying which limit and
    // what the organisation keeps now.
    Status admits(const std::string& organisation_id, const std::vector<std::pair<std::string, nlohmann::json>>& documents) const;

private:
    Database& m_database;
    StoredRecordLimits m_limits;
};

}  // namespace halvex
