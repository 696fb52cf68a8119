/*
 * Profiles one column of a named dataset and writes the result as markdown plus components for the
 * rich response. A test on the question's words comes first; then the named sources are tried in
 * turn until one has a column whose name is quoted in the question. The column's kind picks one of
 * three describers, which returns its markdown and may also push components and findings into the
 * same answer. The answer's components array must therefore exist before a describer runs.
 */
#include "agent/answers/field_description.h"

#include <algorithm>
#include <cmath>

#include "agent/execution/column_profile.h"
#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/understanding/named_sources.h"
#include "agent/answers/query_answer.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/question_words.h"
#include "agent/answers/report_answer.h"
#include "agent/understanding/row_noun.h"
#include "datasets/dataset_table.h"
#include "insights/insight_rules.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

constexpr std::size_t top_values = 5;
constexpr std::size_t max_months = 12;
// Share of the counted values from which the most frequent one is said to stand out; the test is
// inclusive, so 35 of 100 qualifies.
constexpr double dominant_share = 0.35;

// An empty whole gives "0%" instead of a division by zero, as happens for a source without rows.
std::string share_text(std::size_t part, std::size_t whole) {
    return whole == 0 ? "0%" : percent_text(static_cast<double>(part) / static_cast<double>(whole));
}

}  // namespace

bool may_ask_about_a_field(const Words& w) {
    // Words are held in singular form, so "top values" matches the phrase as well.
    return w.has_any({"analyse", "analyze", "trend", "distribution", "describe", "profile", "outlier"}) || w.has_phrase({"break", "down"}) ||
           w.has_phrase({"top", "value"});
}

namespace {

// The column of the source named between quotation marks in the question; none when no quoted text is one.
std::optional<std::size_t> quoted_column(const QuestionText& text, const DatasetSource& source) {
    // Quoted texts are tried in question order, and one that is no column is passed over, so a
    // quoted source name or value doesn't end the search.
    for (const QuestionToken& token : text.tokens) {
        if (!token.quoted) continue;
        // Case is ignored on both sides; if two columns differ only in case, the one further left
        // wins.
        for (std::size_t column = 0; column < source.columns.size(); ++column)
            if (lower_case(source.columns[column]) == lower_case(token.raw)) return column;
    }
    return std::nullopt;
}

// Interpolates between the two neighbours of the fractional position. For {10, 20, 30, 40} and q =
// 0.25 the position is 0.75, so the result is 10 + 10 * 0.75 = 17.5. The input must be ascending
// and not empty, since size() - 1 would wrap around on an empty vector.
double quantile(const std::vector<double>& sorted, double q) {
    double at = q * static_cast<double>(sorted.size() - 1);
    auto below = static_cast<std::size_t>(std::floor(at));
    // With q = 1, or with a single value, below is already the last index; the minimum keeps above
    // inside the vector.
    std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

std::string describe_numbers(const DatasetSource& source, std::size_t column, AnalystAnswer& answer) {
    // The numbers have to arrive in ascending order: front and back are read as minimum and
    // maximum, and quantile relies on sorted neighbours.
    std::vector<double> values = column_numbers(source, column);
    // Leaves before the average divides by zero and before front() is read from an empty vector.
    if (values.empty()) return "";
    double total = 0;
    for (double value : values) total += value;
    double average = total / static_cast<double>(values.size());
    std::string text = "\n\n- Range: from **" + grouped_number(values.front()) + "** to **" + grouped_number(values.back()) + "**." +
                       "\n- Average **" + grouped_number(average) + "**, median **" + grouped_number(quantile(values, 0.5)) + "**, total **" +
                       grouped_number(total) + "**." + "\n- The middle half lies between " + grouped_number(quantile(values, 0.25)) + " and " +
                       grouped_number(quantile(values, 0.75)) + ".";
    for (const auto& [title, figure] : {std::pair{"Minimum", values.front()}, std::pair{"Maximum", values.back()}, std::pair{"Average", average}})
        answer.rich_response["components"].push_back({{"type", "metric"}, {"title", title}, {"value", grouped_number(figure)}});
    std::vector<Finding> outliers;
    // The rule looks at the source as a whole, so its findings are narrowed to this column below.
    detect_outliers(source, outliers);
    std::string unusual;
    for (const Finding& finding : outliers) {
        // The fallback "" lets a finding without a column in its evidence be compared like the
        // others instead of throwing.
        if (finding.evidence.value("column", "") != source.columns[column]) continue;
        unusual += "\n- " + markdown_text(finding.title) + ".";
        answer.findings.push_back({finding.title, finding.severity});
    }
    return text + (unusual.empty() ? "\n- No unusual values: none lies far from the median." : "\n\nUnusual values:" + unusual);
}

std::string describe_dates(const DatasetSource& source, std::size_t column, AnalystAnswer& answer) {
    // Without a latest month there is neither a span nor a change to report, so the field's
    // opening sentence stands alone.
    std::optional<DatePeriod> month = latest_month(source, column);
    if (!month) return "";
    AnalystQuery query;
    query.dataset = source.name;
    query.date_column = column;
    query.grain = TimeGrain::month;
    DatasetTable table(source);
    std::vector<GroupFigure> months = QueryExecutor(table, query).groups();
    // The text order of the labels is taken as time order; both the first month and the cut to the
    // newest months depend on it.
    std::sort(months.begin(), months.end(), [](const GroupFigure& a, const GroupFigure& b) { return a.label < b.label; });
    // Read before the list is shortened, so the span still starts at the oldest month when the
    // table shows only recent ones.
    std::string first = months.empty() ? "" : month_label(months.front().label);
    // Erases from the front: of 30 months the oldest 18 go and the newest 12 stay.
    if (months.size() > max_months) months.erase(months.begin(), months.end() - static_cast<std::ptrdiff_t>(max_months));
    std::string noun = plural_noun(row_noun(source));
    std::vector<std::vector<std::string>> rows;
    nlohmann::json points = nlohmann::json::array();
    for (const GroupFigure& group : months) {
        rows.push_back({month_label(group.label), grouped_count(group.records)});
        points.push_back({{"label", month_label(group.label)}, {"value", group.records}});
    }
    // The same query is reused for the comparison: without a grain and limited to the latest
    // month, it describes one period. This must follow the grouping above, which needs all months.
    query.grain = TimeGrain::none;
    query.period = month;
    Comparison change = compare_periods(query, source, table);
    answer.findings.push_back(change.finding);
    answer.rich_response["components"].push_back({{"type", "chart"}, {"title", "Records by month"}, {"data", points}});
    // The percentage can come back empty, and its brackets are then left out, so the sentence
    // still reads well with only the two counts.
    return "\n\n- From " + first + " to " + month->label + "." + "\n- " + month->label + ": " + grouped_number(change.now) + " " + noun + " against " +
           grouped_number(change.before) + " in " + month->previous_label +
           (percent_change(change.now, change.before).empty() ? "" : " (" + percent_change(change.now, change.before) + ")") + ".\n\n" +
           (months.size() == max_months ? "The last " + grouped_count(max_months) + " months:\n\n" : "") + markdown_table({"Month", noun}, rows);
}

std::string describe_text(const DatasetSource& source, std::size_t column, AnalystAnswer& answer) {
    std::vector<ValueCount> counts = value_counts(source, column);
    // Sum of all the counts, used as the base of every share here, so the shares refer to values
    // counted and not to rows in the source.
    std::size_t present = 0;
    for (const ValueCount& count : counts) present += count.records;
    if (counts.empty()) return "";
    std::string text = "\n\n- " + grouped_count(counts.size()) + " distinct values.";
    // As many distinct values as counted values means that each occurs once, for example 40 values
    // in 40 records. A frequency table would only list identifiers, so none is built.
    if (counts.size() == present) return text + " Every record has its own value, so it identifies the records rather than grouping them.";
    std::vector<std::vector<std::string>> rows;
    nlohmann::json points = nlohmann::json::array();
    // The first entries are shown as the most frequent ones, so the counts must arrive in
    // descending order.
    for (std::size_t i = 0; i < counts.size() && i < top_values; ++i) {
        rows.push_back({counts[i].value, grouped_count(counts[i].records), share_text(counts[i].records, present)});
        points.push_back({{"label", counts[i].value}, {"value", counts[i].records}});
    }
    answer.rich_response["components"].push_back({{"type", "chart"}, {"title", "Most frequent values"}, {"data", points}});
    // present can't be zero here, because empty counts have already returned. With 45 of 100 the
    // share is 0.45 and the value stands out; with 20 of 100 it is 0.2 and none dominates.
    double top_share = static_cast<double>(counts.front().records) / static_cast<double>(present);
    std::string stands_out = top_share >= dominant_share
                                 ? "**" + markdown_text(counts.front().value) + "** alone holds " + share_text(counts.front().records, present) + " of the values."
                                 : "No single value dominates: the most frequent holds " + share_text(counts.front().records, present) + ".";
    // The last entry is the rarest, so one look at it tells whether single occurrences exist. With
    // five values or fewer the table already shows them all.
    if (counts.back().records == 1 && counts.size() > top_values)
        stands_out += " " + grouped_count(static_cast<std::size_t>(std::count_if(counts.begin(), counts.end(), [](const ValueCount& c) { return c.records == 1; }))) +
                      " values occur only once.";
    return text + "\n- " + stands_out + "\n\n" + markdown_table({"Value", "Records", "Share"}, rows);
}

}  // namespace

std::optional<AnalystAnswer> answer_field_description(const std::string& question, const OrganisationRecords& records, std::int64_t) {
    if (!may_ask_about_a_field(words_of(question))) return std::nullopt;
    QuestionText text(question);
    for (const DatasetSource* source : named_sources(question, records)) {
        // A named source without the quoted column is skipped, so a question naming several
        // sources is answered from the first that has it.
        std::optional<std::size_t> column = quoted_column(text, *source);
        if (!column) continue;
        const std::string& name = source->columns[*column];
        Kind kind = source->column_kinds[*column];
        std::size_t empty = empty_cells(*source, *column);
        AnalystAnswer answer;
        // The describers push into this array, so it is created before they are called.
        answer.rich_response = {{"title", name + " in " + source->name}, {"period", "All dates"}, {"components", nlohmann::json::array()}};
        answer.markdown = "**" + markdown_text(name) + "** in **" + markdown_text(source->name) + "** is a " + kind_name(kind) + " field: " +
                          grouped_count(source->rows.size() - empty) + " of " + grouped_count(source->rows.size()) + " records have a value" +
                          (empty == 0 ? ", none is empty." : ", " + grouped_count(empty) + " (" + share_text(empty, source->rows.size()) + ") are empty.");
        // Copied before the details are appended, which keeps the summary to the opening sentence.
        answer.rich_response["summary"] = answer.markdown;
        // Kinds other than number and date are described as text, by counting their distinct
        // values.
        if (kind == Kind::number) answer.markdown += describe_numbers(*source, *column, answer);
        else if (kind == Kind::date) answer.markdown += describe_dates(*source, *column, answer);
        else answer.markdown += describe_text(*source, *column, answer);
        answer.source_names.push_back(source->name);
        return answer;
    }
    return std::nullopt;
}

}  // namespace halvex
