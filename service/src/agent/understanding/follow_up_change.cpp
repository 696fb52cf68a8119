/*
 * Compares two queries on the same source and puts what changed into one sentence, or returns an
 * empty string when there is nothing to tell. Conditions come first, gathered per column, then the
 * period, the measure and the grouping. The wording starts from the newer query, so a period, a
 * grouping or a column's conditions that it no longer has are not mentioned.
 */
#include "agent/understanding/follow_up_change.h"

#include <algorithm>

#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/answers/query_answer.h"

namespace halvex {

namespace {

bool same_filter(const QueryFilter& a, const QueryFilter& b) {
    return a.column == b.column && a.op == b.op && a.values == b.values && a.numbers == b.numbers;
}

// The conditions of `filters` on `column`, in words, joined with "and".
std::string conditions_on(const std::vector<QueryFilter>& filters, std::size_t column, const DatasetSource& source) {
    std::string text;
    for (const QueryFilter& filter : filters)
        if (filter.column == column) text += (text.empty() ? "" : " and ") + filter_text(filter, source);
    return text;
}

// "region South instead of region North" said as "region South instead of North".
std::string replaced(const std::string& now, const std::string& before, const std::string& column) {
    // The column name is dropped from the old text only when both texts begin with it; otherwise
    // the old condition is kept in full so that it still reads clearly.
    std::string prefix = column + " ";
    std::string old = before.compare(0, prefix.size(), prefix) == 0 && now.compare(0, prefix.size(), prefix) == 0 ? before.substr(prefix.size()) : before;
    return now + " instead of " + old;
}

std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string grouping_text(const AnalystQuery& query, const DatasetSource& source) {
    // A group column takes precedence over a time grain, so only one of them is ever named.
    if (query.group_column) return "by " + markdown_text(readable_column(source.columns[*query.group_column]));
    if (query.grain != TimeGrain::none) return "by " + grain_name(query.grain);
    return "";
}

}  // namespace

std::string follow_up_change(const AnalystQuery& before, const AnalystQuery& after, const DatasetSource& source) {
    std::vector<std::string> changes;
    std::vector<std::size_t> columns;
    // Lists each filtered column once, in order of first appearance, so that two conditions on one
    // column make a single phrase.
    for (const QueryFilter& filter : after.filters)
        if (std::find(columns.begin(), columns.end(), filter.column) == columns.end()) columns.push_back(filter.column);
    for (std::size_t column : columns) {
        bool unchanged = true;
        std::size_t kept = 0, now = 0;
        for (const QueryFilter& filter : before.filters)
            if (filter.column == column) ++kept;
        for (const QueryFilter& filter : after.filters) {
            if (filter.column != column) continue;
            ++now;
            bool found = false;
            for (const QueryFilter& old : before.filters) found = found || same_filter(old, filter);
            unchanged = unchanged && found;
        }
        // The counts catch a condition that was dropped. If "price" had two conditions and one
        // remains, the remaining one is found among the old ones, but 2 against 1 still marks a
        // change.
        if (unchanged && kept == now) continue;
        std::string text = conditions_on(after.filters, column, source);
        // A column without earlier conditions has nothing to be "instead of", so its new text
        // stands alone.
        changes.push_back(kept == 0 ? text : replaced(text, conditions_on(before.filters, column, source), markdown_text(readable_column(source.columns[column]))));
    }
    // Periods are compared by their bounds, so the same span under another label is no change.
    if (after.period && (!before.period || before.period->start_ms != after.period->start_ms || before.period->end_ms != after.period->end_ms))
        changes.push_back(before.period ? after.period->label + " instead of " + before.period->label : after.period->label);
    // The titles are put in lower case at the front because they land in the middle of a sentence.
    std::string measure_now = lower_first(measure_title(after, source)), measure_before = lower_first(measure_title(before, source));
    if (measure_now != measure_before) changes.push_back(measure_now + " instead of " + measure_before);
    std::string group_now = grouping_text(after, source), group_before = grouping_text(before, source);
    if (group_now != group_before && !group_now.empty())
        changes.push_back(group_before.empty() ? group_now : group_now + " instead of " + group_before);
    if (changes.empty()) return "";
    std::string text = "Same as before, with ";
    // Three changes read "a, b and c" and two read "a and b"; a single one gets no separator,
    // since the first position is tested before the last.
    for (std::size_t i = 0; i < changes.size(); ++i) text += (i == 0 ? "" : i + 1 == changes.size() ? " and " : ", ") + changes[i];
    return text + ".";
}

}  // namespace halvex
