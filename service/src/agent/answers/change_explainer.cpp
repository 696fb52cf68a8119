/*
 * Explains why a figure changed between two periods. It starts from the plain answer to the query,
 * compares the periods, and rewrites the text around the result. If the question assumed a
 * direction the figures contradict, the answer says so and ends there. Otherwise, counts and sums
 * are broken down by the category column whose leading member moved most, and records far from the
 * median are listed. The plain answer's closing paragraph is kept to the end, and the first
 * paragraph doubles as the structured summary.
 */
#include "agent/answers/change_explainer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/answers/query_answer.h"
#include "agent/execution/query_executor.h"
#include "insights/finding.h"

namespace halvex {

namespace {

constexpr std::size_t max_breakdown_values = 50;
constexpr std::size_t listed_contributors = 3;
constexpr double outlier_score = 3.5;

// A member found in only one period keeps zero for the other, so its whole value counts as change.
struct Contribution {
    std::string member;
    double before = 0, now = 0;
    double change() const { return now - before; }
};

struct Breakdown {
    std::size_t column = 0;
    std::vector<Contribution> members;  // largest contribution in the direction of the change first
};

// Tries each category column and keeps the one whose largest named member moved furthest in the
// direction of the total. Returns none when no named member moved that way.
std::optional<Breakdown> best_breakdown(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table, double total_change) {
    ColumnVocabulary vocabulary(source);
    std::optional<Breakdown> best;
    double best_size = 0;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (!vocabulary.is_category(column)) continue;
        std::size_t values = vocabulary.values_of(column).size();
        // One value cannot divide a change, and too many would scatter it.
        if (values < 2 || values > max_breakdown_values) continue;
        bool filtered = std::any_of(query.filters.begin(), query.filters.end(), [column](const QueryFilter& f) { return f.column == column; });
        // A filter already restricts this column, so splitting by it would tell little.
        if (filtered) continue;
        // Keeps the filters, periods and measure of the question but clears grain and limit, so
        // that the groups are members of this column and none is cut off before the periods are
        // merged.
        AnalystQuery grouped = query;
        grouped.group_column = column;
        grouped.grain = TimeGrain::none;
        grouped.limit = 0;
        QueryExecutor executor(table, grouped);
        std::map<std::string, Contribution> members;
        // Both periods merge into one map by label, so members that appeared or vanished are
        // included.
        for (const GroupFigure& group : executor.groups(Span::asked)) members[group.label].now = group.value, members[group.label].member = group.label;
        for (const GroupFigure& group : executor.groups(Span::previous)) members[group.label].before = group.value, members[group.label].member = group.label;
        Breakdown breakdown{column, {}};
        for (auto& [label, contribution] : members) breakdown.members.push_back(contribution);
        // The sign makes one descending sort serve both directions. For a total change of -30 from
        // A at -40 and B at +10, the keys are 40 and -10, so A leads.
        double sign = total_change < 0 ? -1 : 1;
        std::stable_sort(breakdown.members.begin(), breakdown.members.end(),
                         [sign](const Contribution& a, const Contribution& b) { return a.change() * sign > b.change() * sign; });
        // A blank is no member one can act on: the column is judged by its largest named member.
        auto named = std::find_if(breakdown.members.begin(), breakdown.members.end(), [](const Contribution& c) { return !c.member.empty(); });
        if (named == breakdown.members.end()) continue;
        double size = named->change() * sign;
        // The strict comparison against a start of zero rejects columns that moved the other way
        // and keeps the earlier column on a tie.
        if (size > best_size) best_size = size, best = breakdown;
    }
    return best;
}

// A record of the period and its values.
struct ListedRecord {
    std::size_t row;
    std::vector<DatasetValue> values;
};

// Records of the period whose measure lies far from the period's median (robust z-score).
std::vector<ListedRecord> unusual_records(const AnalystQuery& query, const DatasetTable& table) {
    if (!query.measure_column) return {};
    std::vector<std::pair<double, std::size_t>> values;
    QueryExecutor executor(table, query);
    for (const MeasuredRecord& record : executor.measured_records(Span::asked)) values.push_back({record.value, record.row});
    // With fewer than five values, a median says too little about what is usual.
    if (values.size() < 5) return {};
    std::vector<double> sorted;
    for (const auto& [value, row] : values) sorted.push_back(value);
    std::sort(sorted.begin(), sorted.end());
    // For an even count this takes the upper of the two middle values.
    double median = sorted[sorted.size() / 2];
    std::vector<double> deviations;
    for (double value : sorted) deviations.push_back(std::fabs(value - median));
    std::sort(deviations.begin(), deviations.end());
    double mad = deviations[deviations.size() / 2];
    // Happens when more than half the values equal the median; the score below would divide by
    // zero.
    if (mad == 0) return {};
    std::vector<std::pair<double, std::size_t>> unusual;
    for (const auto& [value, row] : values) {
        // The factor scales the median deviation to a standard deviation for normal data. For 10,
        // 11, 12, 13 and 40 the median is 12 and the deviation 1, so 40 scores about 18.9 and is
        // listed, while 10 scores about 1.3.
        double score = 0.6745 * std::fabs(value - median) / mad;
        if (score > outlier_score) unusual.push_back({score, row});
    }
    std::sort(unusual.begin(), unusual.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < unusual.size() && i < listed_contributors; ++i) rows.push_back(unusual[i].second);
    std::vector<std::vector<DatasetValue>> read = executor.records(rows);
    std::vector<ListedRecord> listed;
    // Values are matched to rows by position, which relies on records() keeping the order asked
    // for.
    for (std::size_t i = 0; i < rows.size() && i < read.size(); ++i) listed.push_back({rows[i], std::move(read[i])});
    return listed;
}

std::string signed_figure(double value) { return (value > 0 ? "+" : "") + grouped_number(value); }

}  // namespace

// Needs a query with a period set, as its label is read without a check.
AnalystAnswer explain_change(const AnalystQuery& query, const DatasetSource& source, const DatasetTable& table) {
    AnalystQuery plain = query;
    // Both flags are cleared to get the plain answer, then put back in its stored query so that a
    // follow-up still builds on a change question.
    plain.explain_change = false;
    plain.compare = false;
    AnalystAnswer answer = answer_query(plain, source, table);
    answer.query["explainChange"] = true;
    answer.query["compare"] = true;
    answer.query["expectedDirection"] = query.expected_direction;
    // The structured response carries its own copy of the query, which must be updated as well.
    answer.rich_response["query"] = answer.query;
    // Takes the last paragraph of the plain answer before the text is replaced; it relies on a
    // blank line preceding that paragraph.
    std::string interpretation = answer.markdown.substr(answer.markdown.rfind("\n\n") + 2);
    Comparison comparison = compare_periods(query, source, table);
    std::string what = answer.rich_response["title"].get<std::string>();
    std::string before_label = query.compare_period ? query.compare_period->label : query.period->previous_label;
    double change = comparison.now - comparison.before;
    std::string percent = percent_change(comparison.now, comparison.before);
    std::string moved = change > 0 ? "rose" : change < 0 ? "fell" : "stayed the same";
    std::string figures = grouped_number(comparison.now) + " in " + query.period->label + " against " + grouped_number(comparison.before) + " in " +
                          before_label;
    answer.findings = {comparison.finding};
    answer.rich_response["components"].push_back(comparison.component);
    // An expected drop is wrong if the figure rose or stayed level: 100 before and 120 now
    // contradicts "why did it fall". An expectation of zero assumes nothing.
    bool premise_wrong = (query.expected_direction < 0 && change >= 0) || (query.expected_direction > 0 && change <= 0);
    if (premise_wrong) {
        std::string expected = query.expected_direction < 0 ? "drop" : "rise";
        // The verb already gives the direction, so a leading sign is removed from the percentage.
        answer.markdown = what + " did not " + expected + " in " + query.period->label + ": it " + moved +
                          (percent.empty() || change == 0 ? "" : " " + percent.substr(percent[0] == '+' || percent[0] == '-' ? 1 : 0)) + " (" +
                          figures + ").\n\n" + interpretation;
        answer.rich_response["summary"] = answer.markdown.substr(0, answer.markdown.find("\n\n"));
        return answer;
    }
    answer.markdown = what + " " + moved + (percent.empty() ? "" : " " + percent) + ": " + figures + ".";
    // Only counts and sums split into member changes that add up to the total; shares of a changed
    // average would mean nothing.
    bool additive = query.measure == Measure::count || query.measure == Measure::sum;
    if (change != 0 && additive) {
        if (auto breakdown = best_breakdown(query, source, table, change)) {
            std::string column = readable_column(source.columns[breakdown->column]);
            std::vector<std::vector<std::string>> rows;
            std::vector<std::string> leaders;
            for (std::size_t i = 0; i < breakdown->members.size() && rows.size() < listed_contributors; ++i) {
                const Contribution& c = breakdown->members[i];
                // Members are sorted by their push in the direction of the change, so the first
                // that did not contribute ends the list.
                if (c.change() * change <= 0) break;
                // Shares can exceed 100%: -40 within a total of -30 is 133%, as other members
                // offset part of it.
                std::string share = percent_text(c.change() / change);
                std::string label = c.member.empty() ? "(empty)" : c.member;
                rows.push_back({label, grouped_number(c.before), grouped_number(c.now), signed_figure(c.change()), share});
                leaders.push_back("**" + markdown_text(label) + "** (" + signed_figure(c.change()) + ", " + share + " of the change)");
            }
            if (!rows.empty()) {
                std::string list;
                for (std::size_t i = 0; i < leaders.size(); ++i) list += (i == 0 ? "" : i + 1 == leaders.size() ? " and " : ", ") + leaders[i];
                answer.markdown += " By " + markdown_text(column) + ", most of the change came from " + list + ".\n\n" +
                                   markdown_table({column, before_label, query.period->label, "change", "share of change"}, rows);
                answer.findings.push_back({"Largest contributor: " + rows[0][0] + " (" + rows[0][3] + ")", comparison.finding.severity});
            }
        }
    }
    // Runs even when the total did not change or the measure is not additive, since it looks at
    // single records.
    std::vector<ListedRecord> unusual = unusual_records(query, table);
    if (!unusual.empty()) {
        std::string list;
        // Reading measure_column is sound here because unusual_records returns nothing without
        // one.
        for (std::size_t i = 0; i < unusual.size(); ++i)
            list += (i == 0 ? "" : ", ") + markdown_text(row_label(source, unusual[i].values, unusual[i].row)) + " (" +
                    grouped_number(unusual[i].values[*query.measure_column].number) + ")";
        answer.markdown += "\n\nUnusual records in " + query.period->label + ": " + list + ".";
    }
    answer.markdown += "\n\n" + interpretation;
    // Taken after the text is complete; the table and unusual records follow a blank line, so they
    // stay out of the summary.
    answer.rich_response["summary"] = answer.markdown.substr(0, answer.markdown.find("\n\n"));
    return answer;
}

}  // namespace halvex
