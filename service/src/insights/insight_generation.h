#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datasets/organisation_records.h"
#include "insights/insight_store.h"

namespace halvex {

struct GenerationResult {
    std::size_t sources = 0;         // sources analysed (those feeding the AI feed)
    std::size_t records = 0;         // stored records analysed
    std::size_t records_left_out = 0;  // stored records of sources whose AI feed is turned off
    std::vector<Insight> detected;   // every insight found in this run, in detection order
    std::size_t created = 0;         // of those, the ones seen for the first time
};

// Reads the organisation's records, runs the detection rules and stores what they find. The caller
// has established that `user_id` belongs to `organisation_id`.
GenerationResult generate_insights(DocumentStore& documents, SettingsStore& settings, InsightStore& insights,
                                   const std::string& user_id, const std::string& organisation_id, std::int64_t now_ms);

}  // namespace halvex
