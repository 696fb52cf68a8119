#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// A saved report: the structured result of an analysis, kept for the user who asked for it.
struct SavedReport {
    std::string id;
    std::string user_id;
    std::string organisation_id;  // empty when the user had none
    std::string title;
    std::string period;
    std::string report_json;  // the structured result as JSON text
    std::int64_t created_at = 0;
};

class ReportStore {
public:
    explicit ReportStore(Database& database) : m_database(database) {}

    // Stores the report under a new id and the current time.
    SavedReport save(SavedReport report);
    // The user's own reports, newest first; only those of `organisation_id` when it is given.
    std::vector<SavedReport> list(const std::string& user_id, const std::optional<std::string>& organisation_id, std::size_t limit);
    // Deletes the report when it belongs to the user; the deleted report, or none.
    std::optional<SavedReport> remove(const std::string& id, const std::string& user_id);

private:
    Database& m_database;
};

}  // namespace halvex
