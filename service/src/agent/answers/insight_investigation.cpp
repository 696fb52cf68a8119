/*
 * Checks a stored insight again on the records as they are now. The title is cut from the
 * investigation prompt and matched against the organisation's latest insights; the insight's
 * evidence is then turned into queries according to the rule that produced it. Each query runs on
 * one table of the source, and the parts are joined into a single answer. An insight, source or
 * column that can't be found leads to an explanation in the answer rather than an error.
 */
#include "agent/answers/insight_investigation.h"

#include <sstream>

#include "agent/answers/change_explainer.h"
#include "core/figure_format.h"
#include "agent/answers/query_answer.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

// A member that is absent or not a string reads as empty, so incomplete evidence doesn't raise a
// JSON exception.
std::string text_of(const nlohmann::json& object, const char* name) {
    auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

// An index at or beyond the number of columns means that the name wasn't found.
std::optional<std::size_t> column_of(const DatasetSource& source, const std::string& name) {
    std::size_t index = source.column_index(name);
    return index < source.columns.size() ? std::optional<std::size_t>(index) : std::nullopt;
}

// Takes a key such as "2024-03": year 2024, month 3, giving the start of 1 March in UTC. A key of
// another length, or without the dash after the year, gives none.
std::optional<std::int64_t> month_start(const std::string& key) {
    if (key.size() != 7 || key[4] != '-') return std::nullopt;
    return utc_day_start_ms(std::stoi(key.substr(0, 4)), std::stoi(key.substr(5, 2)), 1);
}

// The queries that check one insight, built from its evidence.
std::vector<AnalystQuery> checks_of(const nlohmann::json& evidence, const DatasetSource& source, bool& explain) {
    std::string rule = text_of(evidence, "rule");
    AnalystQuery base;
    base.dataset = source.name;
    std::vector<AnalystQuery> checks;
    // Looked up in the source as it is now: when the column has gone, the rules that need it add
    // no check, and the caller reports an empty list.
    auto column = column_of(source, text_of(evidence, "column"));
    // Optional for the rules that use it: without a measure they work on record counts instead of
    // sums.
    auto measure = column_of(source, text_of(evidence, "measure"));
    if (rule == "missing_values" && column) {
        AnalystQuery missing = base;
        missing.filters.push_back({*column, FilterOp::is_empty, {}, {}});
        // Stored as a copy, so the changes to missing below shape only the second check.
        checks.push_back(missing);
        missing.measure = Measure::latest_records;
        missing.limit = 10;
        std::vector<std::size_t> dates;
        for (std::size_t c = 0; c < source.columns.size(); ++c)
            if (source.column_kinds[c] == DatasetValue::Kind::date) dates.push_back(c);
        // Listing the latest records needs a date to order them by. The first date column is used;
        // without one, only the check above runs.
        if (!dates.empty()) {
            missing.date_column = dates.front();
            checks.push_back(missing);
        }
    } else if (rule == "concentration" && column) {
        AnalystQuery share = base;
        share.measure = Measure::share;
        share.measure_column = measure;
        // Limits the check to the value the insight was about, while the ranking below leaves out
        // this filter to show it beside the other groups.
        share.filters.push_back({*column, FilterOp::equals, {text_of(evidence, "value")}, {}});
        checks.push_back(share);
        AnalystQuery ranking = base;
        ranking.measure = measure ? Measure::sum : Measure::count;
        ranking.measure_column = measure;
        ranking.group_column = column;
        ranking.limit = 5;
        checks.push_back(ranking);
    } else if (rule == "outlier" && column) {
        AnalystQuery largest = base;
        largest.measure = Measure::largest_record;
        // For this rule the column is itself the measure; evidence under "measure" isn't used.
        largest.measure_column = column;
        largest.limit = 5;
        checks.push_back(largest);
        AnalystQuery average = base;
        average.measure = Measure::average;
        average.measure_column = column;
        checks.push_back(average);
    } else if (rule == "monthly_change") {
        auto dates = column_of(source, text_of(evidence, "dateColumn"));
        auto latest = month_start(text_of(evidence, "latestMonth"));
        // Both are needed: the column may have gone from the source, and the month may be missing
        // from the evidence.
        if (dates && latest) {
            // The month is turned into a calendar period, so "2024-03" compares March with the
            // period before it.
            Civil month = civil_from_ms(*latest);
            AnalystQuery change = base;
            change.measure = measure ? Measure::sum : Measure::count;
            change.measure_column = measure;
            change.date_column = dates;
            change.period = calendar_month(month.year, month.month);
            // Makes investigate_insight run this check through explain_change instead of
            // answer_query.
            change.explain_change = true;
            change.compare = true;
            explain = true;
            checks.push_back(change);
        }
    }
    // Still empty for a rule that has no branch above.
    return checks;
}

}  // namespace

std::optional<std::string> investigated_insight_title(const std::string& question) {
    static const std::string lead = "Investigate this insight from the AI Feed: \"";
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the same words later in a question don't count.
    if (question.rfind(lead, 0) != 0) return std::nullopt;
    std::string rest = question.substr(lead.size());
    std::size_t line_end = rest.find('\n');
    std::string first_line = rest.substr(0, line_end);
    // The ending that names a source is tried first, then the plain one. Searching from the right
    // keeps quotation marks inside the title: from Plan "B" fell" (source: orders) the title is
    // Plan "B" fell.
    for (const std::string& ending : {std::string("\" (source: "), std::string("\".")}) {
        std::size_t at = first_line.rfind(ending);
        if (at != std::string::npos) return first_line.substr(0, at);
    }
    return std::nullopt;
}

std::optional<Insight> insight_titled(InsightStore& insights, const std::string& organisation_id, const std::string& title) {
    if (organisation_id.empty()) return std::nullopt;
    constexpr std::size_t searched = 500;
    // Only this many insights are searched, and the first with exactly this title is taken, so the
    // order in which the store returns them decides between equal titles.
    for (Insight& insight : insights.latest(organisation_id, searched))
        if (insight.title == title) return std::move(insight);
    return std::nullopt;
}

AnalystAnswer investigate_insight(const std::string& title, const std::optional<Insight>& insight, const OrganisationRecords& records) {
    AnalystAnswer answer;
    if (!insight) {
        answer.markdown = "I couldn't find the insight \"" + markdown_text(title) +
                          "\" among your workspace's current insights. It may have been replaced when the feed was refreshed: "
                          "open the AI Feed again and investigate the current one.";
        return answer;
    }
    const DatasetSource* source = nullptr;
    for (const DatasetSource& candidate : records.sources)
        if (candidate.name == insight->source_label) source = &candidate;
    // Parsing without exceptions gives a discarded value for malformed text; it isn't an object,
    // so no checks are built from it.
    nlohmann::json evidence = nlohmann::json::parse(insight->evidence_json, nullptr, false);
    answer.markdown = "**" + markdown_text(insight->title) + "**";
    if (!insight->description.empty()) answer.markdown += "\n\n" + markdown_text(insight->description);
    bool explain = false;
    std::vector<AnalystQuery> checks = source && evidence.is_object() ? checks_of(evidence, *source, explain) : std::vector<AnalystQuery>{};
    if (checks.empty()) {
        answer.markdown += "\n\nI can't check this insight against the records any more: its source " +
                           (source ? std::string("no longer holds the columns it was computed from.") : std::string("\"") + markdown_text(insight->source_label) + "\" is no longer stored.");
    } else {
        // Built once and shared by all the checks, which therefore look at the same records.
        DatasetTable table(*source);
        nlohmann::json components = nlohmann::json::array();
        answer.markdown += "\n\n**Checked against the records now:**";
        for (const AnalystQuery& check : checks) {
            AnalystAnswer part = check.explain_change ? explain_change(check, *source, table) : answer_query(check, *source, table);
            answer.markdown += "\n\n" + part.markdown;
            // A part without components gives null here, and looping over null does nothing.
            for (const auto& component : part.rich_response["components"]) components.push_back(component);
            for (const AgentFinding& finding : part.findings) answer.findings.push_back(finding);
            // The first check that has a query supplies the one shown for the whole answer.
            if (answer.query.is_null()) answer.query = part.query;
        }
        // Assembled after the loop, because it needs the components of all parts and the chosen
        // query.
        answer.rich_response = {{"title", insight->title}, {"period", "All stored records"}, {"summary", insight->description},
                                {"components", components}, {"query", answer.query}};
        answer.source_names.push_back(source->name);
    }
    // One action per line; blank lines are dropped, and the heading appears only if an action
    // remains. This also runs when no check was possible.
    std::istringstream actions(insight->recommended_actions);
    std::string action, next;
    while (std::getline(actions, action))
        if (!action.empty()) next += "\n- " + markdown_text(action);
    if (!next.empty()) answer.markdown += "\n\n**Next checks:**" + next;
    return answer;
}

}  // namespace halvex
