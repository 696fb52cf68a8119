/*
 * Saves, lists and deletes reports in the reports table, each method over a connection it opens
 * for itself. Values are bound to placeholders, not joined into the SQL. Listing and deleting
 * filter on user_id in the query, so another user's report looks the same as one that does not
 * exist.
 */
#include "reports/report_store.h"

#include "core/clock.h"
#include "crypto/unique_id.h"

namespace halvex {

namespace {

// This order is shared by report_of, the fields of SavedReport and the add calls in save. A new
// column has to go into all of them and needs one more placeholder in the INSERT.
const char* const report_columns = "id, user_id, organisation_id, title, period, report_json, created_at";

SavedReport report_of(const Statement& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.integer(6)};
}

}  // namespace

// Works on its own copy: an id or time already set in it is overwritten, and the returned report
// carries the stored ones.
SavedReport ReportStore::save(SavedReport report) {
    report.id = unique_id();
    report.created_at = now_ms();
    Connection connection = m_database.connect();
    connection.prepare(std::string("INSERT INTO reports (") + report_columns + ") VALUES (?, ?, ?, ?, ?, ?, ?)")
        .add(report.id).add(report.user_id).add(report.organisation_id).add(report.title).add(report.period)
        .add(report.report_json).add(report.created_at)
        .run();
    return report;
}

std::vector<SavedReport> ReportStore::list(const std::string& user_id, const std::optional<std::string>& organisation_id,
                                           std::size_t limit) {
    std::string sql = std::string("SELECT ") + report_columns + " FROM reports WHERE user_id = ?";
    if (organisation_id) sql += " AND organisation_id = ?";
    sql += " ORDER BY seq DESC LIMIT ?";
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(sql);
    rows.add(user_id);
    // Bound only when the condition was added above, and between user and limit, to match the
    // order of the placeholders.
    if (organisation_id) rows.add(*organisation_id);
    rows.add(static_cast<std::int64_t>(limit));
    std::vector<SavedReport> reports;
    while (rows.step()) reports.push_back(report_of(rows));
    return reports;
}

std::optional<SavedReport> ReportStore::remove(const std::string& id, const std::string& user_id) {
    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // The row is read before it is deleted, within one transaction, so that the removed report can
    // be returned.
    std::optional<SavedReport> report;
    {
        // The enclosing block ends this statement before the delete and the commit run.
        Statement row = connection.prepare(std::string("SELECT ") + report_columns + " FROM reports WHERE id = ? AND user_id = ?");
        row.add(id).add(user_id);
        if (row.step()) report = report_of(row);
    }
    if (!report) return std::nullopt;
    connection.prepare("DELETE FROM reports WHERE id = ? AND user_id = ?").add(id).add(user_id).run();
    transaction.commit();
    return report;
}

}  // namespace halvex
