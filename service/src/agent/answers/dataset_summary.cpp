/*
 * Writes a summary of up to three datasets: size, dates covered, totals, common category values,
 * empty cells and what the insight rules flag. A question qualifies by naming sources along with a
 * summary wording or, when it names none, by asking about the data as a whole, in which case the
 * sources with the most rows are taken. For each source the line builders return Markdown, and
 * some also add metrics, alerts and findings to a shared SourceSummary, so the order of calls sets
 * the order of the output. The summaries are then joined into one answer.
 */
#include "agent/answers/dataset_summary.h"

#include <algorithm>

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
#include "agent/answers/workspace_answers.h"
#include "datasets/dataset_table.h"
#include "insights/insight_rules.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

constexpr std::size_t max_sources = 3;
constexpr std::size_t max_measures = 3;
constexpr std::size_t max_category_columns = 2;
constexpr std::size_t max_category_values = 20;
constexpr std::size_t top_values = 3;
constexpr std::size_t max_gap_columns = 5;
constexpr std::size_t max_attention = 5;

// Applies once a source has been named, so single words suffice. "Changed" and "compare" are too
// common in questions about figures and need a second word, such as "recently" or "performance".
bool asks_about_named_sources(const Words& w) {
    return w.has_any({"summarise", "summarize", "summary", "overview", "attention", "profile"}) || w.has_phrase({"stand", "out"}) ||
           w.has_phrase({"investigate", "first"}) || (w.has("changed") && w.has_any({"recently", "lately"})) ||
           (w.has("compare") && w.has("performance")) || w.has_phrase({"tell", "me", "about"});
}

// Stricter than the test for named sources, because no dataset name backs up the wording:
// "summary" on its own does not qualify here.
bool asks_about_all_data(const Words& w) {
    if (w.has_phrase({"data", "source"})) return false;  // the source listing answers those
    return (w.has("monitor") && w.has("first")) || w.has_phrase({"about", "the", "data"}) || w.has_phrase({"what", "need", "attention"});
}

// Whether totals of the column mean something: not for prices, rates, scores or identifiers.
bool adds_up(const std::string& column) {
    std::vector<std::string> words = name_words(readable_column(column));
    static const std::vector<std::string> per_record = {"price", "rate", "percent", "pct", "score", "rating", "id", "age", "year"};
    // The last word decides: "unit price" is not summed, while "price total" is. A name that
    // yields no words counts as one that adds up.
    return words.empty() || std::find(per_record.begin(), per_record.end(), words.back()) == per_record.end();
}

// Numeric columns whose totals mean something, in order of importance: the amount-like column first,
// then the others as stored.
std::vector<std::size_t> measure_columns(const DatasetSource& source, const ColumnVocabulary& vocabulary) {
    std::vector<std::size_t> columns;
    // The amount column must pass the same test, so one whose name ends in "price" is left out
    // here and in the loop below.
    if (auto amount = vocabulary.amount_column(); amount && adds_up(source.columns[*amount])) columns.push_back(*amount);
    for (std::size_t column = 0; column < source.columns.size() && columns.size() < max_measures; ++column)
        if (source.column_kinds[column] == Kind::number && adds_up(source.columns[column]) &&
            std::find(columns.begin(), columns.end(), column) == columns.end())
            columns.push_back(column);
    return columns;
}

// Scans the rows for the earliest and latest date, passing over cells that hold none. Returns
// empty text when no date is found, which summarise words as "without dates".
std::string period_covered(const DatasetSource& source, std::size_t date_column) {
    std::optional<std::int64_t> first, last;
    for (const auto& row : source.rows) {
        const DatasetValue& value = row[date_column];
        if (value.kind != Kind::date) continue;
        if (!first || value.date_ms < *first) first = value.date_ms;
        if (!last || value.date_ms > *last) last = value.date_ms;
    }
    if (!first) return "";
    return "from " + day_label(*first) + " to " + day_label(*last) + " (" + markdown_text(readable_column(source.columns[date_column])) + ")";
}

// A summary of one source: Markdown lines, metrics for the structured result and findings to report.
struct SourceSummary {
    std::string markdown;
    nlohmann::json components = nlohmann::json::array();
    std::vector<AgentFinding> findings;
};

// Returns one Markdown line and adds a metric to the summary, plus a finding when there is a
// latest month to compare. Without a column it reports the number of records instead of a sum.
std::string measure_line(const DatasetSource& source, const DatasetTable& table, std::optional<std::size_t> column, std::optional<std::size_t> date,
                         std::int64_t now_ms, SourceSummary& summary) {
    AnalystQuery query;
    query.dataset = source.name;
    // The comma keeps both assignments under the condition; without a column the query stays at
    // its default measure.
    if (column) query.measure = Measure::sum, query.measure_column = column;
    std::string name = column ? "Total " + markdown_text(readable_column(source.columns[*column])) : "Number of " + plural_noun(row_noun(source));
    // Must be worked out before the period is set on the query further down, so that the total
    // covers all dates.
    std::string total = column ? grouped_number(QueryExecutor(table, query).figure().value) : grouped_count(source.record_count());
    summary.components.push_back({{"type", "metric"}, {"title", name}, {"value", total}, {"description", "All dates, in " + markdown_text(source.name)}});
    std::string line = "- " + name + ": **" + total + "**";
    std::optional<DatePeriod> month = date ? latest_month(source, *date) : std::nullopt;
    if (!month) return line + ".";
    query.date_column = date;
    query.period = month;
    Comparison change = compare_periods(query, source, table);
    // If the current time falls in the latest month, that month is still running and its figure
    // can grow, which "so far" tells the reader.
    std::string label = month->label + (month->contains(now_ms) ? " so far" : "");
    std::string percent = percent_change(change.now, change.before);
    // The percentage can come back as empty text; the brackets are then dropped with it.
    line += "; latest month " + label + ": " + grouped_number(change.now) + " against " + grouped_number(change.before) + " in " +
            month->previous_label + (percent.empty() ? "" : " (" + percent + ")") + ".";
    summary.findings.push_back(change.finding);
    return line;
}

std::string category_lines(const DatasetSource& source, const ColumnVocabulary& vocabulary) {
    std::string lines;
    std::size_t shown = 0;
    for (std::size_t column = 0; column < source.columns.size() && shown < max_category_columns; ++column) {
        if (!vocabulary.is_category(column)) continue;
        std::size_t distinct = vocabulary.values_of(column).size();
        // One value gives no ranking and more than 20 are too many to be useful categories. As
        // many values as records means each occurs once: 15 records with 15 different codes have
        // no top value.
        if (distinct < 2 || distinct > max_category_values || distinct >= source.record_count()) continue;
        auto counts = value_counts(source, column);
        std::string values;
        for (std::size_t i = 0; i < counts.size() && i < top_values; ++i)
            values += (i == 0 ? "" : ", ") + markdown_text(counts[i].value) + " (" + grouped_count(counts[i].records) + ")";
        lines += "\n- Top " + markdown_text(readable_column(source.columns[column])) + " of " + grouped_count(distinct) + ": " + values + ".";
        // Counts only columns that were printed, so unsuitable ones do not use up the two places.
        ++shown;
    }
    return lines;
}

std::string gap_line(const DatasetSource& source) {
    std::vector<std::pair<std::size_t, std::size_t>> empty;  // column, empty cells
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        std::size_t count = empty_cells(source, column);
        if (count > 0) empty.emplace_back(column, count);
    }
    std::string line = empty.empty() ? "- No empty cells." : "- Empty cells:";
    // The columns with most empty cells come first; ties keep the stored column order.
    std::stable_sort(empty.begin(), empty.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // The share is passed as a fraction, 3 of 12 as 0.25. A listed column has at least one empty
    // cell, so there is at least one record to divide by.
    for (std::size_t i = 0; i < empty.size() && i < max_gap_columns; ++i)
        line += std::string(i == 0 ? " " : ", ") + markdown_text(readable_column(source.columns[empty[i].first])) + " " + grouped_count(empty[i].second) +
                " of " + grouped_count(source.record_count()) + " (" +
                percent_text(static_cast<double>(empty[i].second) / static_cast<double>(source.record_count())) + ")";
    // With seven such columns, five are named and the line ends in "and 2 more columns".
    if (empty.size() > max_gap_columns) line += " and " + grouped_count(empty.size() - max_gap_columns) + " more columns";
    if (!empty.empty()) line += ".";
    if (source.partial())
        line += "\n- Only " + grouped_count(source.record_count()) + " of " + grouped_count(source.total_rows) + " rows are stored, so the figures are partial.";
    return line;
}

// What the insight rules find in the source, worst first; empty cells are already listed above.
std::string attention_lines(const DatasetSource& source, std::int64_t now_ms, SourceSummary& summary) {
    std::vector<Finding> found;
    // Each rule appends to the same list, so this order also settles ties within a severity in the
    // sort below.
    detect_outliers(source, found);
    detect_concentration(source, found);
    detect_monthly_change(source, now_ms, found);
    // Any severity other than high or medium sorts last.
    auto rank = [](const Finding& f) { return f.severity == "high" ? 0 : f.severity == "medium" ? 1 : 2; };
    std::stable_sort(found.begin(), found.end(), [&](const Finding& a, const Finding& b) { return rank(a) < rank(b); });
    // The sentence names what the three rules above look for; change it together with them.
    if (found.empty()) return "\n\nNothing else stands out: no unusual values, no category holding most of the total and no large change from one month to the next.";
    std::string lines = "\n\nWhat needs attention:";
    // The limit holds for the Markdown, the findings and the alerts alike, so after sorting it is
    // the least severe that are dropped.
    for (std::size_t i = 0; i < found.size() && i < max_attention; ++i) {
        lines += "\n- " + markdown_text(found[i].title) + " (" + found[i].severity + ").";
        summary.findings.push_back({found[i].title, found[i].severity});
        summary.components.push_back({{"type", "alert"}, {"title", found[i].title}, {"content", markdown_text(found[i].description)}});
    }
    return lines;
}

std::string field_line(const DatasetSource& source) {
    std::string line = "\n\nFields: ";
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        // Prints the column name as stored, not its readable form used elsewhere in the summary.
        line += (column == 0 ? "" : ", ") + markdown_text(source.columns[column]) + " (" + kind_name(source.column_kinds[column]) + ")";
    }
    return line + ".";
}

// Builds the summary of one source from top to bottom. The schema and example parts are added only
// when the question's words call for them.
SourceSummary summarise(const DatasetSource& source, std::int64_t now_ms, const Words& words) {
    SourceSummary summary;
    ColumnVocabulary vocabulary(source);
    std::string noun = plural_noun(row_noun(source));
    std::string name = markdown_text(source.name);
    // Returns before the table is built, with a sentence but no metrics or findings; the steps
    // below can count on at least one row.
    if (source.rows.empty()) {
        summary.markdown = "**" + name + "** holds no stored " + noun + " yet, so there is nothing to summarise.";
        return summary;
    }
    std::vector<std::size_t> dates = vocabulary.date_columns();
    // The first date column serves both the covered period and the monthly comparison, so the two
    // speak of the same dates.
    std::optional<std::size_t> date = dates.empty() ? std::nullopt : std::optional<std::size_t>(dates.front());
    std::string covered = date ? period_covered(source, *date) : "";
    // Ends in a line break, and the next part begins with one, which leaves a blank line before
    // the list. The caller also cuts at the first line break to get its short summary, so this
    // sentence must stay on one line.
    summary.markdown = "**" + name + "** holds **" + grouped_count(source.record_count()) + " " + noun + "** with " + grouped_count(source.columns.size()) + " fields" +
                       (covered.empty() ? ", without dates" : ", " + covered) + ".\n";
    summary.components.push_back({{"type", "metric"}, {"title", "Stored " + noun}, {"value", grouped_count(source.record_count())}, {"description", name}});
    DatasetTable table(source);
    std::vector<std::size_t> measures = measure_columns(source, vocabulary);
    // A source without a column worth summing still gets one line, based on its record count.
    // measure_line writes to the components and findings of the same summary but leaves markdown
    // to this function.
    if (measures.empty()) summary.markdown += "\n" + measure_line(source, table, std::nullopt, date, now_ms, summary);
    for (std::size_t column : measures) summary.markdown += "\n" + measure_line(source, table, column, date, now_ms, summary);
    summary.markdown += category_lines(source, vocabulary);
    summary.markdown += "\n" + gap_line(source);
    summary.markdown += attention_lines(source, now_ms, summary);
    if (words.has_any({"schema", "field", "column", "structure"})) summary.markdown += field_line(source);
    if (words.has("ask")) summary.markdown += examples_for(source);
    return summary;
}

// Sorts pointers rather than the datasets, so records stays untouched. Sources with equally many
// rows keep their stored order.
std::vector<const DatasetSource*> largest_sources(const OrganisationRecords& records) {
    std::vector<const DatasetSource*> sources;
    for (const DatasetSource& source : records.sources) sources.push_back(&source);
    std::stable_sort(sources.begin(), sources.end(), [](const DatasetSource* a, const DatasetSource* b) { return a->rows.size() > b->rows.size(); });
    return sources;
}

}  // namespace

// Looks at the words alone, without the records, so true means only that a summary is possible:
// "summary" with no dataset named passes here but gets no answer below.
bool may_ask_for_summary(const Words& words) { return asks_about_named_sources(words) || asks_about_all_data(words); }

std::optional<AnalystAnswer> answer_dataset_summary(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms) {
    Words words = words_of(question);
    std::vector<const DatasetSource*> sources = named_sources(question, records);
    // Which wording counts depends on whether a source was named. A named source without a summary
    // wording is turned down even if the question would pass as one about all data.
    if (sources.empty() ? !asks_about_all_data(words) : !asks_about_named_sources(words)) return std::nullopt;
    if (sources.empty()) sources = largest_sources(records);
    if (sources.empty()) return std::nullopt;  // nothing stored: the general answers say what to import
    // Keeps the front of the list: the largest sources, or the first three in the order
    // named_sources gave.
    if (sources.size() > max_sources) sources.resize(max_sources);

    AnalystAnswer answer;
    nlohmann::json components = nlohmann::json::array();
    std::string title;
    for (const DatasetSource* source : sources) {
        SourceSummary summary = summarise(*source, now_ms, words);
        answer.markdown += (answer.markdown.empty() ? "" : "\n\n") + summary.markdown;
        for (auto& component : summary.components) components.push_back(std::move(component));
        answer.findings.insert(answer.findings.end(), summary.findings.begin(), summary.findings.end());
        answer.source_names.push_back(source->name);
        title += (title.empty() ? "" : " and ") + source->name;
    }
    // With several sources this takes the first one's opening sentence. A lone empty source has no
    // line break, so the whole text is used.
    std::string first_line = answer.markdown.substr(0, answer.markdown.find('\n'));
    answer.rich_response = {{"title", "Summary of " + title}, {"period", "All dates"}, {"summary", first_line}, {"components", components}};
    return answer;
}

}  // namespace halvex
