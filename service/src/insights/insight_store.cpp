/*
 * Keeps one row per organisation and fingerprint, and reads insights back through a shared SELECT
 * prefix. record() writes and rereads its row inside one transaction, while latest() and find()
 * only read. Each method opens its own connection from the shared database object.
 */
#include "insights/insight_store.h"

#include "crypto/unique_id.h"
#include "storage/sql_list.h"

namespace halvex {

namespace {

// The column order is tied to the indexes in read_insight(); the trailing space lets callers
// append their WHERE clause directly.
const char* insight_columns =
    "SELECT id, organisation_id, fingerprint, title, severity, status, description, source_label, recommended_actions, "
    "evidence_json, verification_link, occurrence_count, first_detected_at, last_detected_at, created_at FROM insights ";

// Fills Insight by position, so its field order, these indexes and the selected columns must
// change together. Columns 0 to 10 are text, 11 to 14 integers.
Insight read_insight(const Statement& row) {
    return {row.text(0),  row.text(1),  row.text(2),     row.text(3),     row.text(4),     row.text(5),     row.text(6), row.text(7),
            row.text(8),  row.text(9),  row.text(10),    row.integer(11), row.integer(12), row.integer(13), row.integer(14)};
}

// The separator goes before each line once there is text, so {"a", "b"} gives "a\nb" with no
// trailing newline.
std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

// On a conflict the freshly made id is discarded, and id, status, first_detected_at and created_at
// survive because the update does not list them. The status 'new' and the count 1 are literals in
// the SQL, so the bound values skip them; the last three are all detected_at.
std::pair<Insight, bool> InsightStore::record(const std::string& organisation_id, const Finding& finding, std::int64_t detected_at) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // One statement both creates and counts a re-detection, so concurrent generations cannot duplicate.
    connection
        .prepare("INSERT INTO insights (id, organisation_id, fingerprint, title, severity, status, description, source_label, "
                 "recommended_actions, evidence_json, verification_link, occurrence_count, first_detected_at, last_detected_at, created_at) "
                 "VALUES (?, ?, ?, ?, ?, 'new', ?, ?, ?, ?, ?, 1, ?, ?, ?) "
                 "ON CONFLICT (organisation_id, fingerprint) DO UPDATE SET title = excluded.title, severity = excluded.severity, "
                 "description = excluded.description, source_label = excluded.source_label, "
                 "recommended_actions = excluded.recommended_actions, evidence_json = excluded.evidence_json, "
                 "verification_link = excluded.verification_link, occurrence_count = occurrence_count + 1, "
                 "last_detected_at = excluded.last_detected_at")
        .add(unique_id()).add(organisation_id).add(finding.fingerprint).add(finding.title).add(finding.severity)
        .add(finding.description).add(finding.source_label).add(joined_lines(finding.recommended_actions)).add(finding.evidence.dump())
        .add(finding.verification_link).add(detected_at).add(detected_at).add(detected_at)
        .run();
    // The insert cannot tell which branch it took, so the row is looked up by its conflict key.
    // This also yields the id that was kept when the insight already existed.
    Statement row = connection.prepare(std::string(insight_columns) + "WHERE organisation_id = ? AND fingerprint = ?");
    row.add(organisation_id).add(finding.fingerprint);
    row.step();
    Insight insight = read_insight(row);
    transaction.commit();
    // Inserting sets the count to 1 and each update raises it, so 1 means that this call created
    // the row.
    return {insight, insight.occurrence_count == 1};
}

// One generation run stamps its insights with the same time, so ties on last_detected_at are
// normal and seq decides their order.
std::vector<Insight> InsightStore::latest(const std::string& organisation_id, std::size_t limit) {
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(std::string(insight_columns) +
                                        "WHERE organisation_id = ? ORDER BY last_detected_at DESC, seq ASC LIMIT ?");
    rows.add(organisation_id).add(static_cast<std::int64_t>(limit));
    std::vector<Insight> insights;
    while (rows.step()) insights.push_back(read_insight(rows));
    return insights;
}

std::optional<Insight> InsightStore::find(const std::string& id, const std::vector<std::string>& organisation_ids) {
    // Without organisations nothing can match, and the IN list below would have no placeholders.
    if (organisation_ids.empty()) return std::nullopt;
    Connection connection = m_database.connect();
    Statement row = connection.prepare(std::string(insight_columns) + "WHERE id = ? AND organisation_id IN (" +
                                       sql_placeholders(organisation_ids.size()) + ")");
    // Binding follows the placeholders: the id first, then one value per organisation.
    row.add(id);
    for (const std::string& organisation_id : organisation_ids) row.add(organisation_id);
    if (!row.step()) return std::nullopt;
    return read_insight(row);
}

}  // namespace halvex
