/*
 * Reads an organisation's records once, counts what takes part, then detects and stores findings
 * from that same reading, so counts and findings describe the same data.
 */
#include "insights/insight_generation.h"

#include "insights/insight_detector.h"

namespace halvex {

GenerationResult generate_insights(DocumentStore& documents, SettingsStore& settings, InsightStore& insights,
                                   const std::string& user_id, const std::string& organisation_id, std::int64_t now_ms) {
    OrganisationRecords records = read_organisation_records(documents, settings, user_id, organisation_id);
    GenerationResult result;
    for (const DatasetSource& source : records.sources) {
        // Rows are counted as left out only when the feed is off; an enabled source without rows
        // adds to no counter.
        if (!source.ai_feed_enabled) result.records_left_out += source.rows.size();
        if (!source.ai_feed_enabled || source.rows.empty()) continue;
        ++result.sources;
        result.records += source.rows.size();
    }
    for (const Finding& finding : detect_insights(records, now_ms)) {
        auto [insight, created] = insights.record(organisation_id, finding, now_ms);
        // The flag adds 1 for a first detection and 0 for a repeated one.
        result.created += created;
        result.detected.push_back(std::move(insight));
    }
    return result;
}

}  // namespace halvex
