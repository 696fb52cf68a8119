#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "insights/finding.h"
#include "storage/database.h"

namespace halvex {

// An insight of an organisation: a finding with its detection history and handling status.
struct Insight {
    std::string id;
    std::string organisation_id;
    std::string fingerprint;
    std::string title;
    std::string severity;
    std::string status;
    std::string description;
    std::string source_label;
    std::string recommended_actions;  // one per line
    std::string evidence_json;
    std::string verification_link;
    std::int64_t occurrence_count = 0;
    std::int64_t first_detected_at = 0;
    std::int64_t last_detected_at = 0;
    std::int64_t created_at = 0;
};

class InsightStore {
public:
    explicit InsightStore(Database& database) : m_database(database) {}

    // A new fingerprint becomes a new insight (status "new", seen once); a known one is seen once more:
    // its count grows, its last detection moves to `detected_at` and its text takes the latest figures,
    // while its id, first detection and status stay. Returns the stored insight and whether it is new.
    std::pair<Insight, bool> record(const std::string& organisation_id, const Finding& finding, std::int64_t detected_at);
    // The organisation's insights, most recently detected first; those of one run in detection order.
    std::vector<Insight> latest(const std::string& organisation_id, std::size_t limit);
    // The insight when it belongs to one of `organisation_ids`.
    std::optional<Insight> find(const std::string& id, const std::vector<std::string>& organisation_ids);

private:
    Database& m_database;
};

}  // namespace halvex
