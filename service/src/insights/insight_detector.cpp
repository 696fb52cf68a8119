/*
 * Applies the four rules to each source in turn, all appending to one list.
 */
#include "insights/insight_detector.h"

#include "insights/insight_rules.h"

namespace halvex {

std::vector<Finding> detect_insights(const OrganisationRecords& records, std::int64_t now_ms) {
    std::vector<Finding> findings;
    for (const DatasetSource& source : records.sources) {
        // generate_insights() counts analysed sources with this same condition; change both
        // together or its figures stop matching the findings.
        if (!source.ai_feed_enabled || source.rows.empty()) continue;
        detect_missing_values(source, findings);
        detect_outliers(source, findings);
        detect_concentration(source, findings);
        detect_monthly_change(source, now_ms, findings);
    }
    return findings;
}

}  // namespace halvex
