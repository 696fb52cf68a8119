/*
 * Turns one stored dataset into a report and a chat answer about it. The kinds of the source's
 * columns decide which queries are made; these run in order over one shared table, and their
 * components are gathered into a single JSON object. Insights and recommendations are then derived
 * from those components and from the comparison of the latest month. The request path builds the
 * report first, hands it to the workspace's save callback, and reuses the same JSON as the
 * structured result of the answer. A null report ends that path before anything is saved.
 */
#include "agent/answers/report_answer.h"

#include <optional>

#include "core/figure_format.h"
#include "agent/answers/query_answer.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_text.h"
#include "agent/answers/workspace_answers.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

const char* const bold = "**";

// Strips the Markdown bold markers, because the report's summary is kept as plain text. Each pass
// removes one marker and searches again from the start, so the loop ends once none is left; the
// erased length of 2 must match the length of `bold`.
std::string plain(std::string text) {
    for (std::size_t at = text.find(bold); at != std::string::npos; at = text.find(bold)) text.erase(at, 2);
    return text;
}

// Columns are tried in their stored order, so the leftmost column of a kind represents it in the
// whole report.
std::optional<std::size_t> first_column_of(const DatasetSource& source, DatasetValue::Kind kind) {
    for (std::size_t column = 0; column < source.column_kinds.size(); ++column)
        if (source.column_kinds[column] == kind) return column;
    return std::nullopt;
}

// The point with the largest value of a chart or table component, as {label, value}; null without one.
nlohmann::json peak_of(const nlohmann::json& component) {
    // Starts as JSON null, which doubles as the "no point yet" state in the loop and as the result
    // when no point has a numeric value.
    nlohmann::json peak;
    if (!component.contains("data") || !component["data"].is_array()) return peak;
    // The comparison is strict, so the earliest of equal points wins: values 40, 90, 90 give the
    // second point.
    for (const auto& point : component["data"])
        if (point.is_object() && point.contains("value") && point["value"].is_number() &&
            (peak.is_null() || point["value"] > peak["value"]))
            peak = point;
    return peak;
}

// The report's parts, each one query run through the analyst's engine so that every figure is the
// same as the answer to the matching question.
struct ReportQueries {
    // Run in this order, which also fixes the order of the report's components and of its summary
    // sentences.
    std::vector<AnalystQuery> overview;
    // Set only when a date column holds at least one date; the report has no comparison otherwise.
    std::optional<AnalystQuery> latest_change;
};

// A source with a number, a date and a text column gets four overview queries (the base one, the
// total, the total by month, the top five groups) and a latest change. With none of these kinds,
// only the base query remains.
ReportQueries report_queries(const DatasetSource& source) {
    ReportQueries queries;
    auto base = [&] {
        AnalystQuery query;
        query.dataset = source.name;
        return query;
    };
    queries.overview.push_back(base());
    std::optional<std::size_t> amount = first_column_of(source, DatasetValue::Kind::number);
    std::optional<std::size_t> date = first_column_of(source, DatasetValue::Kind::date);
    std::optional<std::size_t> category = first_column_of(source, DatasetValue::Kind::text);
    // Falls back to the base query's own measure when there is no number column, so the monthly
    // and top-five queries still work for such sources.
    auto measured = [&] {
        AnalystQuery query = base();
        if (amount) query.measure = Measure::sum, query.measure_column = amount;
        return query;
    };
    // Without a number column this query would equal the base one and repeat its figure.
    if (amount) queries.overview.push_back(measured());
    if (date) {
        AnalystQuery by_month = measured();
        by_month.date_column = date;
        by_month.grain = TimeGrain::month;
        queries.overview.push_back(by_month);
        // A column of date kind may still hold no date in its rows, so the comparison is added
        // only when a month was found.
        if (auto month = latest_month(source, *date)) {
            AnalystQuery change = measured();
            change.date_column = date;
            change.period = month;
            change.compare = true;
            queries.latest_change = change;
        }
    }
    if (category) {
        AnalystQuery top = measured();
        top.group_column = category;
        top.limit = 5;
        queries.overview.push_back(top);
    }
    return queries;
}

}  // namespace

// Scans every row rather than relying on their order. Rows too short to reach the column and cells
// that are not dates are skipped. A newest date of 17 March 2024 gives the whole of March 2024,
// not the days up to the 17th.
std::optional<DatePeriod> latest_month(const DatasetSource& source, std::size_t date_column) {
    std::optional<std::int64_t> newest;
    for (const auto& row : source.rows)
        if (date_column < row.size() && row[date_column].kind == DatasetValue::Kind::date &&
            (!newest || row[date_column].date_ms > *newest))
            newest = row[date_column].date_ms;
    if (!newest) return std::nullopt;
    Civil day = civil_from_ms(*newest);
    return calendar_month(day.year, day.month);
}

// Needs both a word for the report and a word for making it: "create a report" qualifies, "show
// the report" does not.
bool asks_for_report(const Words& words) {
    return words.has_any({"report", "briefing"}) && words.has_any({"create", "make", "build", "generate", "produce", "prepare", "write", "save", "draft",
                                                  "compile", "new"});
}

nlohmann::json build_report(const Words&, const AnalystRequest& request, const OrganisationRecords& records) {
    const DatasetSource* source = choose_source(records, QuestionText(request.question));
    // A chosen source without rows counts as no data too. The nullptr becomes a JSON null, which
    // the caller tests with is_null.
    if (!source || source->rows.empty()) return nullptr;
    DatasetTable table(*source);
    ReportQueries queries = report_queries(*source);

    nlohmann::json components = nlohmann::json::array();
    std::vector<std::string> summary;
    for (const AnalystQuery& query : queries.overview) {
        AnalystAnswer part = answer_query(query, *source, table);
        if (!part.rich_response.is_object()) continue;
        // The first usable part always gives its summary; later ones do so only when they yield a
        // single figure. The monthly and top-five parts therefore normally add components but no
        // sentence.
        if (summary.empty() || reads_one_figure(query)) summary.push_back(plain(part.rich_response.value("summary", "")));
        for (const auto& component : part.rich_response.value("components", nlohmann::json::array())) components.push_back(component);
    }

    nlohmann::json insights = nlohmann::json::array();
    nlohmann::json recommendations = nlohmann::json::array();
    if (queries.latest_change) {
        Comparison change = compare_periods(*queries.latest_change, *source, table);
        // Added before the loop below, so that this component is also considered when charts are
        // searched for their peaks.
        components.push_back(change.component);
        components.push_back({{"type", "alert"}, {"title", change.finding.title}, {"content", change.sentence}});
        insights.push_back(change.sentence);
        recommendations.push_back("Find out what drove this change (" + change.finding.title + ") before planning the next month.");
    }
    for (const auto& component : components) {
        if (component.value("type", "") != "chart") continue;
        nlohmann::json peak = peak_of(component);
        // A chart without any numeric point has no highest value to report.
        if (peak.is_null()) continue;
        std::string title = component.value("title", "");
        insights.push_back(title + ": the highest is " + peak.value("label", "") + " with " + grouped_number(peak["value"].get<double>()) + ".");
    }
    if (source->truncated)
        recommendations.push_back("Import the full " + source->name + " data: only part of its rows were stored, so the figures are partial.");
    // Added unconditionally, so the list of recommendations is never empty.
    recommendations.push_back("Ask Halvex for a breakdown of any figure in this report to dig deeper.");

    std::string summary_text;
    // Empty summaries are left out here so that they don't leave double spaces between sentences.
    for (const std::string& line : summary)
        if (!line.empty()) summary_text += (summary_text.empty() ? "" : " ") + line;
    std::string period = queries.latest_change && queries.latest_change->period ? "All dates, latest month " + queries.latest_change->period->label
                                                                                 : "All dates";
    return {{"title", "Report: " + source->name},
            {"period", period},
            {"summary", summary_text},
            {"components", components},
            {"insights", insights},
            {"recommendations", recommendations},
            {"source", source->name}};
}

AnalystAnswer answer_report_request(const Words& words, const AnalystRequest& request, const AnalystWorkspace& workspace) {
    OrganisationRecords records = workspace.records();
    nlohmann::json report = build_report(words, request, records);
    if (report.is_null()) return answer_cannot("There is no data to build a report from yet.", records);
    if (workspace.save_report) workspace.save_report(report);
    AnalystAnswer answer;
    std::string title = report["title"];
    // The title is escaped for the Markdown text only; the report itself keeps it as built.
    answer.markdown = "I created the report **" + markdown_text(title) + "** and saved it to Reports.\n\n" + report.value("summary", "");
    for (const auto& insight : report["insights"]) answer.markdown += "\n- " + insight.get<std::string>();
    answer.markdown += "\n\nOpen **Reports** to read, download or delete it.";
    answer.rich_response = report;
    answer.source_names.push_back(report.value("source", ""));
    return answer;
}

}  // namespace halvex
