/*
 * Turns a finished plan into an answer: it selects the rows, computes the figures and words them
 * as Markdown beside structured components. Counts, totals and averages become one figure, while
 * rankings, trends and overviews are built as sections that are then joined, and both paths end
 * with a note on where the numbers come from. The comparison with an earlier span runs separately
 * from the same plan and selects its rows again. The plan is trusted to be complete: its optional
 * columns are dereferenced without a check where the intent requires them, so a plan that carries
 * a problem must not come here.
 */
#include "agent/record_answers.h"

#include <cmath>
#include <functional>

#include "agent/figure_format.h"
#include "agent/question_words.h"

namespace halvex {

namespace {

constexpr std::size_t max_table_rows = 24;

std::string column_name(const RecordPlan& plan, std::size_t column) { return readable_name(plan.source->columns[column]); }

// Starts with a space whenever it is not empty, so callers append it directly to a title or
// sentence. A period labelled "March" with one filter gives " in March with region North", and
// further filters are joined by "and".
std::string scope_text(const RecordPlan& plan) {
    std::string text;
    if (plan.selection.period) text += " in " + plan.selection.period->label;
    for (std::size_t i = 0; i < plan.selection.filters.size(); ++i) {
        const ValueFilter& filter = plan.selection.filters[i];
        text += (i == 0 ? " with " : " and ") + column_name(plan, filter.column) + " " + filter.value;
    }
    return text;
}

// The single figure of a count, total or average over the given rows.
double headline(const RecordPlan& plan, const std::vector<std::size_t>& rows) {
    const DatasetSource& source = *plan.source;
    switch (plan.intent.intent) {
        // A total and an average both need the measure to be set; a count never reads it.
        case Intent::total: return total_of(source, rows, *plan.measure).sum;
        case Intent::average: {
            Total total = total_of(source, rows, *plan.measure);
            // Divides by the rows that held a number, not by all rows: cells of 10, 20 and a blank
            // average 15, not 10. With no number at all the result is 0 instead of a division by
            // zero.
            return total.values == 0 ? 0 : total.sum / static_cast<double>(total.values);
        }
        // A count is either the number of rows or, when the plan names a distinct column, the
        // number of different values in it.
        default: return static_cast<double>(plan.distinct ? distinct_count(source, rows, *plan.distinct) : rows.size());
    }
}

std::string headline_title(const RecordPlan& plan) {
    switch (plan.intent.intent) {
        case Intent::total: return "Total " + column_name(plan, *plan.measure);
        case Intent::average: return "Average " + column_name(plan, *plan.measure);
        default: return "Number of " + plan.subject;
    }
}

// Tells the reader how far the figures can be relied on. The number given is the size of the whole
// stored source, not of the selection, and the date column is named only when a period was
// applied.
std::string provenance(const RecordPlan& plan) {
    const DatasetSource& source = *plan.source;
    std::string text = "\n\nComputed from the " + grouped_integer(static_cast<std::int64_t>(source.rows.size())) +
                       " stored records of **" + source.name + "**";
    if (plan.selection.period && plan.selection.date_column)
        text += ", dated by " + column_name(plan, *plan.selection.date_column);
    text += ".";
    // A truncated source holds only part of its rows, so every figure from it may differ from the
    // real one; the note gives the stored and the full row counts.
    if (source.truncated)
        text += " These figures are based on the first " + grouped_integer(static_cast<std::int64_t>(source.rows.size())) + " of " +
                grouped_integer(static_cast<std::int64_t>(source.total_rows)) + " rows: only those were stored at import.";
    return text;
}

nlohmann::json result(const RecordPlan& plan, const std::string& title, const std::string& summary, nlohmann::json components) {
    return {{"title", title},
            {"period", plan.selection.period ? plan.selection.period->label : "All stored records"},
            {"summary", summary},
            {"components", std::move(components)}};
}

nlohmann::json metric(const std::string& title, const std::string& value, const std::string& description) {
    return {{"type", "metric"}, {"title", title}, {"value", value}, {"description", description}};
}

// Selects the rows once and uses them both for the figure and for the "over N" part, so the two
// cannot disagree.
AnalystAnswer single_figure(const RecordPlan& plan) {
    std::vector<std::size_t> rows = select_rows(*plan.source, plan.selection);
    double value = headline(plan, rows);
    std::string figure = grouped_number(value);
    std::string title = headline_title(plan);
    std::string sentence;
    // A count reads as a phrase, "**1 order** in March.", with the singular only for exactly 1.
    // Totals and averages put the title first and then state how many rows were selected,
    // including those without a number in the measure column.
    if (plan.intent.intent == Intent::count)
        sentence = "**" + figure + " " + (value == 1 ? singular(plan.subject) : plan.subject) + "**" + scope_text(plan) + ".";
    else
        sentence = title + scope_text(plan) + ": **" + figure + "** (over " + grouped_integer(static_cast<std::int64_t>(rows.size())) +
                   " " + plan.subject + ").";
    if (rows.empty() && plan.selection.period) sentence += " No stored record falls in that period.";
    nlohmann::json components = nlohmann::json::array({metric(title, figure, plan.source->name + scope_text(plan))});
    // For a total or an average the number of rows goes out as a second metric; for a count it
    // would only repeat the first.
    if (plan.intent.intent != Intent::count)
        components.push_back(metric(plan.subject.substr(0, 1) == "r" ? "Records" : "Number of " + plan.subject,
                                    grouped_integer(static_cast<std::int64_t>(rows.size())), plan.source->name + scope_text(plan)));
    AnalystAnswer answer;
    answer.markdown = sentence + provenance(plan);
    answer.rich_response = result(plan, title + scope_text(plan), sentence, std::move(components));
    return answer;
}

// Shows the same quantity that group_by_value sorts by, the sum with a measure and the row count
// without one, so that the leader's figure fits its rank.
std::string group_value(const RecordPlan& plan, const Group& group) {
    return plan.measure ? grouped_number(group.sum) : grouped_integer(static_cast<std::int64_t>(group.rows));
}

// One part of an answer: its sentence, an optional Markdown table and its components.
struct Section {
    std::string headline;
    std::string table;
    nlohmann::json components = nlohmann::json::array();
};

// A table and a chart of groups, each row labelled by `label_of`.
void add_groups(Section& section, const RecordPlan& plan, const std::vector<Group>& groups, const std::string& label_column,
                const std::string& title, const std::function<std::string(const Group&)>& label_of) {
    std::vector<std::string> columns = {label_column, plan.subject};
    // The order of the headings here must match the order in which cells are filled below, since
    // both are paired by index.
    if (plan.measure) columns.push_back(column_name(plan, *plan.measure));
    std::vector<std::vector<std::string>> table_rows;
    nlohmann::json rows = nlohmann::json::array();
    nlohmann::json points = nlohmann::json::array();
    for (const Group& group : groups) {
        std::vector<std::string> cells = {label_of(group), grouped_integer(static_cast<std::int64_t>(group.rows))};
        if (plan.measure) cells.push_back(grouped_number(group.sum));
        nlohmann::json row;
        // Headings become the keys of each row object, so two equal headings would leave only the
        // later cell. The JSON objects do not keep insertion order; the separate columns array
        // sent with the table does.
        for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = cells[i];
        rows.push_back(row);
        // The chart gets plain numbers where the table gets formatted text. Sums are rounded to
        // two decimals: 1234.567 becomes 123457 / 100 = 1234.57.
        points.push_back({{"label", cells[0]}, {"value", plan.measure ? std::round(group.sum * 100) / 100 : static_cast<double>(group.rows)}});
        // Moving the cells must come last, because the JSON row and the chart point above still
        // read them.
        table_rows.push_back(std::move(cells));
    }
    section.table = markdown_table(columns, table_rows);
    section.components.push_back({{"type", "chart"}, {"title", title}, {"data", points}});
    section.components.push_back({{"type", "table"}, {"title", title}, {"columns", columns}, {"rows", rows}});
}

// Needs plan.group. A measure is optional and decides both the order of the groups and the wording
// of the ranking.
Section top_section(const RecordPlan& plan, std::size_t count) {
    std::vector<std::size_t> rows = select_rows(*plan.source, plan.selection);
    std::vector<Group> groups = group_by_value(*plan.source, rows, *plan.group, plan.measure);
    // The groups arrive largest first, so cutting the tail keeps the leaders. The title is built
    // after the cut and states what is really shown: a request for 10 over 3 regions reads "Top
    // 3".
    if (groups.size() > count) groups.resize(count);
    std::string group_name = column_name(plan, *plan.group);
    std::string ranking = plan.measure ? "by " + column_name(plan, *plan.measure) : "by number of " + plan.subject;
    std::string title = "Top " + std::to_string(groups.size()) + " " + plural(group_name) + " " + ranking + scope_text(plan);
    Section section;
    // Must return before groups.front() is read below. The section then has a headline but no
    // table or components.
    if (groups.empty()) {
        section.headline = "No stored record matches" + (scope_text(plan).empty() ? std::string(" the question") : scope_text(plan)) + ".";
        return section;
    }
    section.headline = "**" + title + "**: " + groups.front().label + " leads with **" + group_value(plan, groups.front()) + "**" +
                       (plan.measure ? "" : " " + plan.subject) + ".";
    add_groups(section, plan, groups, group_name, title, [](const Group& group) { return group.label; });
    return section;
}

// Needs plan.selection.date_column. Rows without a readable date belong to no month and are left
// out.
Section month_section(const RecordPlan& plan) {
    std::vector<std::size_t> rows = select_rows(*plan.source, plan.selection);
    std::vector<Group> months = group_by_month(*plan.source, rows, *plan.selection.date_column, plan.measure);
    // The months come oldest first, so the surplus is erased from the front: of 30 months the
    // first 6 go and the latest 24 stay.
    if (months.size() > max_table_rows) months.erase(months.begin(), months.end() - static_cast<std::ptrdiff_t>(max_table_rows));
    std::string what = plan.measure ? column_name(plan, *plan.measure) : plan.subject;
    std::string title = "Monthly " + what + scope_text(plan);
    Section section;
    if (months.empty()) {
        section.headline = "No stored record has a readable date" + scope_text(plan) + ".";
        return section;
    }
    const Group& last = months.back();
    // The number of months counts those that hold records, not the calendar span: records in
    // January and March only give "2 months from" January to March.
    section.headline = "**" + title + "**: " + std::to_string(months.size()) + " months from " + month_label(months.front().label) +
                       " to " + month_label(last.label) + "; the latest month has **" + group_value(plan, last) + "**" +
                       (plan.measure ? "" : " " + plan.subject) + ".";
    add_groups(section, plan, months, "month", title, [](const Group& group) { return month_label(group.label); });
    return section;
}

// Gives the number of selected rows and, when the plan has a measure, its total. It sets no table,
// so only the headline and the metrics reach the answer.
Section totals_section(const RecordPlan& plan) {
    const DatasetSource& source = *plan.source;
    std::vector<std::size_t> rows = select_rows(source, plan.selection);
    std::string count = grouped_integer(static_cast<std::int64_t>(rows.size()));
    Section section;
    section.headline = "**" + source.name + "**" + scope_text(plan) + ": **" + count + "** " + plan.subject;
    section.components.push_back(metric("Number of " + plan.subject, count, source.name + scope_text(plan)));
    if (plan.measure) {
        std::string total = grouped_number(total_of(source, rows, *plan.measure).sum);
        section.headline += ", total " + column_name(plan, *plan.measure) + " **" + total + "**";
        section.components.push_back(metric("Total " + column_name(plan, *plan.measure), total, source.name + scope_text(plan)));
    }
    section.headline += ".";
    return section;
}

// Joins the sections in order, each headline followed by its table if it has one, and gathers
// their components into one list. The first section's headline doubles as the summary, so the most
// important section belongs at the front.
AnalystAnswer from_sections(const RecordPlan& plan, const std::string& title, const std::vector<Section>& sections) {
    AnalystAnswer answer;
    nlohmann::json components = nlohmann::json::array();
    for (const Section& section : sections) {
        answer.markdown += (answer.markdown.empty() ? "" : "\n\n") + section.headline;
        if (!section.table.empty()) answer.markdown += "\n\n" + section.table;
        for (const auto& component : section.components) components.push_back(component);
    }
    std::string summary = sections.empty() ? "" : sections.front().headline;
    answer.markdown += provenance(plan);
    // Without components the structured response is left at its default, and the answer consists
    // of Markdown alone.
    if (!components.empty()) answer.rich_response = result(plan, title, summary, std::move(components));
    return answer;
}

// Judges the size of a change and ignores its direction: 100 falling to 88 is 12 / 100 = 0.12,
// hence medium. A base of zero allows no ratio and is treated as a change of 1.
std::string severity_of(double now, double before) {
    double change = before == 0 ? 1 : std::fabs(now - before) / std::fabs(before);
    return change >= 0.25 ? "high" : change >= 0.10 ? "medium" : "low";
}

// Words one pair of figures three ways: a short finding title, a full sentence and a metric. The
// metric shows only the earlier figure.
Comparison comparison(const std::string& what, double now, double before, const std::string& now_label, const std::string& before_label,
                      bool is_count) {
    std::string change = percent_change(now, before);
    std::string direction = now > before ? "up" : now < before ? "down" : "unchanged";
    // Counts arrive as doubles because they share this path with sums; is_count turns them back
    // into integers for display.
    auto text_of = [is_count](double value) { return is_count ? grouped_integer(static_cast<std::int64_t>(value)) : grouped_number(value); };
    std::string before_text = text_of(before);
    Comparison result;
    // The first character of the change text is cut off because "up" or "down" already says what a
    // sign would; the sentence below keeps the text whole. The test for an empty text must come
    // first, as substr(1) throws on an empty string.
    result.finding.title = what + " " + direction + (change.empty() || direction == "unchanged" ? "" : " " + change.substr(1)) + " in " +
                           now_label + " vs " + before_label;
    result.finding.severity = severity_of(now, before);
    result.sentence = now_label + " compared with " + before_label + ": " + text_of(now) + " vs " + before_text +
                      (change.empty() ? "" : " (" + change + ")") + ".";
    result.component = metric(before_label, before_text, "for comparison");
    return result;
}

}  // namespace

// Picks the form of answer by intent, and whatever is not a ranking, trend or overview becomes a
// single figure. The plan must already hold the group for a ranking and the date column for a
// trend.
AnalystAnswer answer_record_query(const RecordPlan& plan) {
    switch (plan.intent.intent) {
        case Intent::top: {
            Section section = top_section(plan, plan.intent.top_n);
            return from_sections(plan, "Top " + column_name(plan, *plan.group) + scope_text(plan), {section});
        }
        case Intent::trend: return from_sections(plan, "Monthly trend" + scope_text(plan), {month_section(plan)});
        // The totals always come first and so supply the summary. Months and the five leading
        // groups are added only when the plan found a date column or a group, so an overview still
        // works on a source with neither.
        case Intent::overview: {
            std::vector<Section> sections = {totals_section(plan)};
            if (plan.selection.date_column) sections.push_back(month_section(plan));
            if (plan.group) sections.push_back(top_section(plan, 5));
            return from_sections(plan, "Overview of " + plan.source->name + scope_text(plan), sections);
        }
        default: return single_figure(plan);
    }
}

std::optional<Comparison> compare_with_previous(const RecordPlan& plan) {
    Intent intent = plan.intent.intent;
    if ((intent == Intent::count || intent == Intent::total || intent == Intent::average) && plan.selection.period) {
        // Both figures use the same filters and the same computation; only the span differs, as
        // the last argument of select_rows switches to the period's previous span.
        double now = headline(plan, select_rows(*plan.source, plan.selection));
        double before = headline(plan, select_rows(*plan.source, plan.selection, true));
        std::string what = intent == Intent::count ? plan.subject : headline_title(plan);
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char outside ASCII can have.
        what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
        return comparison(what, now, before, plan.selection.period->label, plan.selection.period->previous_label, intent == Intent::count);
    }
    if ((intent == Intent::trend || intent == Intent::overview) && plan.selection.date_column) {
        // With no single figure to set against an earlier span, the last two months that hold
        // records are compared. One month or none gives no comparison.
        std::vector<Group> months = group_by_month(*plan.source, select_rows(*plan.source, plan.selection), *plan.selection.date_column, plan.measure);
        if (months.size() < 2) return std::nullopt;
        const Group& last = months.back();
        const Group& before = months[months.size() - 2];
        std::string what = plan.measure ? column_name(plan, *plan.measure) : plan.subject;
        what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
        return comparison(what, plan.measure ? last.sum : static_cast<double>(last.rows), plan.measure ? before.sum : static_cast<double>(before.rows),
                          month_label(last.label), month_label(before.label), !plan.measure);
    }
    // Reached by rankings, by single figures without a period and by trends or overviews without a
    // date column, where there is no earlier span to set against.
    return std::nullopt;
}

}  // namespace halvex
