/*
 * Computes over a source's stored rows by index, without copying them. select_rows runs first, and
 * its indexes feed the totals, distinct counts and groupings, so all figures of a plan rest on the
 * same selection. Text is compared without regard to letter case throughout, and cells of the
 * wrong kind are skipped.
 */
#include "agent/record_query.h"

#include <algorithm>
#include <map>
#include <set>

#include "agent/question_words.h"

namespace halvex {

namespace {

bool passes(const DatasetSource& source, std::size_t row, const RowSelection& selection, bool previous) {
    const auto& values = source.rows[row];
    for (const ValueFilter& filter : selection.filters)
        if (lower_case(values[filter.column].text) != lower_case(filter.value)) return false;
    if (!selection.period) return true;
    // The date column must be set here, as it is dereferenced unchecked. Rows without a date are
    // dropped only when a period is asked for.
    const DatasetValue& date = values[*selection.date_column];
    if (date.kind != DatasetValue::Kind::date) return false;
    return previous ? selection.period->previous_contains(date.date_ms) : selection.period->contains(date.date_ms);
}

void add_measure(Group& group, const DatasetSource& source, std::size_t row, std::optional<std::size_t> measure) {
    // The row counts even when its measure cell holds no number, so a group's sum may rest on
    // fewer rows than it reports.
    ++group.rows;
    if (!measure) return;
    const DatasetValue& value = source.rows[row][*measure];
    if (value.kind == DatasetValue::Kind::number) group.sum += value.number;
}

}  // namespace

std::vector<std::size_t> select_rows(const DatasetSource& source, const RowSelection& selection, bool previous) {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < source.rows.size(); ++row)
        if (passes(source, row, selection, previous)) rows.push_back(row);
    return rows;
}

Total total_of(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column) {
    Total total;
    for (std::size_t row : rows) {
        const DatasetValue& value = source.rows[row][column];
        if (value.kind != DatasetValue::Kind::number) continue;
        total.sum += value.number;
        ++total.values;
    }
    return total;
}

std::size_t distinct_count(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column) {
    // Keys are in lower case, so "Acme" and "ACME" count once; absent cells do not count.
    std::set<std::string> seen;
    for (std::size_t row : rows)
        if (source.rows[row][column].present()) seen.insert(lower_case(source.rows[row][column].text));
    return seen.size();
}

std::vector<Group> group_by_value(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t column,
                                  std::optional<std::size_t> measure) {
    std::map<std::string, Group> groups;  // by lower-case text; the first spelling met names the group
    for (std::size_t row : rows) {
        const DatasetValue& value = source.rows[row][column];
        if (!value.present()) continue;
        Group& group = groups[lower_case(value.text)];
        if (group.label.empty()) group.label = value.text;
        add_measure(group, source, row, measure);
    }
    std::vector<Group> list;
    for (auto& [key, group] : groups) list.push_back(group);
    // The map yields groups in key order and a stable sort keeps it for equal sums or counts,
    // which makes ties alphabetical and repeatable.
    std::stable_sort(list.begin(), list.end(), [&measure](const Group& a, const Group& b) {
        return measure ? a.sum > b.sum : a.rows > b.rows;
    });
    return list;
}

std::vector<Group> group_by_month(const DatasetSource& source, const std::vector<std::size_t>& rows, std::size_t date_column,
                                  std::optional<std::size_t> measure) {
    // The map's text order serves as time order because the keys put the year before the month. A
    // month without rows gets no entry, so neighbours in the list may lie further apart than one
    // month.
    std::map<std::string, Group> months;
    for (std::size_t row : rows) {
        const DatasetValue& date = source.rows[row][date_column];
        if (date.kind != DatasetValue::Kind::date) continue;
        std::string key = month_key(date.date_ms);
        Group& group = months[key];
        group.label = key;
        add_measure(group, source, row, measure);
    }
    std::vector<Group> list;
    for (auto& [key, group] : months) list.push_back(group);
    return list;
}

}  // namespace halvex
