/*
 * Turns a request for a report into a structured report, saves it in the workspace and answers
 * with a short text about it. The answering function passes the stored records to the builder,
 * which plans an overview query, takes over that query's rich response and adds a comparison,
 * insights and recommendations. A null report means that nothing could be built; then nothing is
 * saved and the user gets a refusal instead.
 */
#include "agent/report_answer.h"

#include "agent/column_finder.h"
#include "agent/date_period.h"
#include "agent/figure_format.h"
#include "agent/record_answers.h"
#include "agent/workspace_answers.h"

namespace halvex {

namespace {

const char* const bold = "**";

// The chart's point with the largest value, as {label, value}; null for a chart without points.
nlohmann::json peak_of(const nlohmann::json& chart) {
    nlohmann::json peak;
    if (!chart.contains("data") || !chart["data"].is_array()) return peak;
    // The strict comparison keeps the first of equal values: with 5, 9 and 9 the second point is
    // returned. Points without a numeric value are passed over.
    for (const auto& point : chart["data"])
        if (point.contains("value") && point["value"].is_number() && (peak.is_null() || point["value"] > peak["value"])) peak = point;
    return peak;
}

std::string plain(std::string text) {
    // Each search starts from the beginning again, because erasing two characters shifts the rest:
    // "a**b**c" becomes "ab**c", then "abc". A single asterisk stays.
    for (std::size_t at = text.find(bold); at != std::string::npos; at = text.find(bold)) text.erase(at, 2);
    return text;
}

}  // namespace

bool asks_for_report(const Words& words) {
    // The noun alone is not enough: "show the report" is no request to make one, while "new
    // report" is.
    return words.has("report") && words.has_any({"create", "make", "build", "generate", "produce", "prepare", "write", "save", "draft",
                                                  "compile", "new"});
}

nlohmann::json build_report(const Words& words, const AnalystRequest& request, const OrganisationRecords& records) {
    const DatasetSource* source = choose_source(records, words);
    if (!source) return nullptr;
    RecordPlan plan = plan_record_query(*source, words, {Intent::overview}, period_named_in(words, request.now_ms));
    // A period that the plan cannot use is dropped and the overview planned again over all dates;
    // only a second problem ends the attempt.
    if (!plan.problem.empty()) plan = plan_record_query(*source, words, {Intent::overview}, std::nullopt);
    if (!plan.problem.empty()) return nullptr;
    AnalystAnswer overview = answer_record_query(plan);
    if (!overview.rich_response.is_object()) return nullptr;

    nlohmann::json report = overview.rich_response;
    report["title"] = "Report: " + report.value("title", source->name);
    report["summary"] = plain(report.value("summary", ""));
    nlohmann::json insights = nlohmann::json::array();
    nlohmann::json recommendations = nlohmann::json::array();
    // The comparison is added before the loop below, so its own component is also searched for a
    // peak if it is a chart.
    if (auto change = compare_with_previous(plan)) {
        report["components"].push_back(change->component);
        insights.push_back(change->sentence);
        report["components"].push_back({{"type", "alert"}, {"title", change->finding.title}, {"content", change->sentence}});
        recommendations.push_back("Find out what drove this change (" + change->finding.title + ") before planning the next month.");
    }
    for (const auto& component : report["components"]) {
        if (component.value("type", "") != "chart") continue;
        nlohmann::json peak = peak_of(component);
        if (peak.is_null()) continue;
        std::string title = component.value("title", "");
        insights.push_back(title + ": the highest is " + peak.value("label", "") + " with " + grouped_number(peak["value"].get<double>()) + ".");
        // Position 0 makes this a test of how the title begins, so a chart with "Top" further on
        // gets an insight but no recommendation.
        if (title.rfind("Top", 0) == 0)
            recommendations.push_back("Review " + peak.value("label", "") + ", the leader in " + title +
                                      ", and check how much of the result depends on it.");
    }
    if (source->truncated)
        recommendations.push_back("Import the full " + source->name + " data: only part of its rows were stored, so the figures are partial.");
    recommendations.push_back("Ask Halvex for a breakdown of any figure in this report to dig deeper.");
    report["insights"] = insights;
    report["recommendations"] = recommendations;
    report["source"] = source->name;
    return report;
}

AnalystAnswer answer_report_request(const Words& words, const AnalystRequest& request, const AnalystWorkspace& workspace) {
    OrganisationRecords records = workspace.records();
    nlohmann::json report = build_report(words, request, records);
    if (report.is_null()) return answer_cannot("There is no data to build a report from yet.", records);
    // Saving comes first because the text below tells the user that the report is already in
    // Reports.
    workspace.save_report(report);
    AnalystAnswer answer;
    std::string title = report["title"];
    answer.markdown = "I created the report **" + title + "** and saved it to Reports.\n\n" + report.value("summary", "");
    for (const auto& insight : report["insights"]) answer.markdown += "\n- " + insight.get<std::string>();
    answer.markdown += "\n\nOpen **Reports** to read, download or delete it.";
    answer.rich_response = report;
    answer.source_names.push_back(report.value("source", ""));
    return answer;
}

}  // namespace halvex
