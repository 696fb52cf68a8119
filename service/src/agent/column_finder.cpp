/*
 * Maps the words of a question onto the records: which dataset it is about, which columns to
 * measure, date or group by, and which text values to filter on. The column choosers share one
 * pattern: mentioned_column looks for a column the question names, and a guess from column names
 * or contents follows when there is none. Columns are returned as indices into the given source,
 * and choose_source returns a pointer into the given records, which must outlive it. Nothing is
 * kept between calls.
 */
#include "agent/column_finder.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

// Last words too general to name a column on their own.
const std::set<std::string> generic_words = {"id", "date", "name", "at", "time", "type", "key", "no", "number", "code"};
const std::set<std::string> amount_words = {"amount", "total", "revenue", "value", "sale", "turnover", "income", "price"};
constexpr std::size_t max_filter_values = 60;

bool allowed(Kind kind, std::initializer_list<Kind> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

// How well the question names a column: 2 per word when it names all of them, 1 for a specific last word.
int column_score(const std::string& column, const Words& question) {
    Words parts = words_of(column);
    if (parts.list.empty()) return 0;
    // For "unit_price", the whole phrase scores 5, both words apart score 4, and "price" alone
    // scores 1. The extra point lets a phrase win over scattered words.
    if (question.has_phrase(parts.list)) return 2 * static_cast<int>(parts.list.size()) + 1;
    if (std::all_of(parts.list.begin(), parts.list.end(), [&](const std::string& part) { return question.has(part); }))
        return 2 * static_cast<int>(parts.list.size());
    const std::string& last = parts.list.back();
    return !generic_words.count(last) && question.has(last) ? 1 : 0;
}

}  // namespace

bool names_source(const DatasetSource& source, const std::string& word) { return words_of(source.name).has(word); }

const DatasetSource* choose_source(const OrganisationRecords& records, const Words& question) {
    const DatasetSource* best = nullptr;
    // Starts below zero so that a dataset scoring 0 can still be chosen; a question that names
    // nothing then falls to the tie rule, which prefers more rows.
    int best_score = -1;
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        int score = 0;
        // A word of the dataset's name weighs as much as four named columns. For "sales_orders", a
        // question with "order" and two of its columns scores 4 + 2 = 6.
        for (const std::string& word : words_of(source.name).list) score += question.has(word) ? 4 : 0;
        for (const std::string& column : source.columns) score += column_score(column, question) > 0 ? 1 : 0;
        if (score > best_score || (score == best_score && best && source.rows.size() > best->rows.size())) {
            best = &source;
            best_score = score;
        }
    }
    return best;
}

std::optional<std::size_t> mentioned_column(const DatasetSource& source, const Words& question, std::initializer_list<Kind> kinds) {
    std::optional<std::size_t> best;
    int best_score = 0;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (!allowed(source.column_kinds[column], kinds)) continue;
        int score = column_score(source.columns[column], question);
        // A score of 0 is no match, and the strict comparison leaves a tie with the earlier
        // column. column_kinds is read with the same index, so it must run parallel to columns.
        if (score > best_score) best = column, best_score = score;
    }
    return best;
}

std::optional<std::size_t> measure_column(const DatasetSource& source, const Words& question) {
    if (auto named = mentioned_column(source, question, {Kind::number})) return named;
    // The first numeric column named like an amount; "price" only when nothing better exists.
    std::optional<std::size_t> fallback;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != Kind::number) continue;
        Words parts = words_of(source.columns[column]);
        // The last word decides: "total_amount" counts as an amount, "amount_id" does not.
        if (parts.list.empty() || !amount_words.count(parts.list.back())) continue;
        // With the columns "unit_price" and "order_total", the second is returned although the
        // first came earlier; "unit_price" is used when no other amount turns up.
        if (parts.list.back() != "price") return column;
        if (!fallback) fallback = column;
    }
    return fallback;
}

std::optional<std::size_t> date_column(const DatasetSource& source, const Words& question) {
    if (auto named = mentioned_column(source, question, {Kind::date})) return named;
    std::optional<std::size_t> first;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != Kind::date) continue;
        Words parts = words_of(source.columns[column]);
        // The first date column with one of these words wins; failing that, the first date column
        // of any name.
        if (parts.has_any({"date", "created", "time", "day", "ordered"})) return column;
        if (!first) first = column;
    }
    return first;
}

std::optional<std::size_t> category_column(const DatasetSource& source, const Words& question) {
    if (auto named = mentioned_column(source, question, {Kind::text})) return named;
    std::optional<std::size_t> best;
    std::size_t best_count = 0;
    // distinct_count works on a list of row indices, so the whole dataset is passed as 0 to size -
    // 1.
    std::vector<std::size_t> all(source.rows.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != Kind::text) continue;
        std::size_t count = distinct_count(source, all, column);
        // Columns with 4, 12 and 300 distinct values yield the one with 12. A single value would
        // split nothing, and on equal counts the earlier column stays.
        if (count >= 2 && count <= 20 && (!best || count > best_count)) best = column, best_count = count;
    }
    return best;
}

std::vector<ValueFilter> value_filters(const DatasetSource& source, const Words& question) {
    std::vector<ValueFilter> filters;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != Kind::text) continue;
        // The set removes duplicates and sorts, so the order in which values are tried does not
        // depend on the order of the rows.
        std::set<std::string> values;
        for (const auto& row : source.rows)
            if (row[column].kind == Kind::text) values.insert(row[column].text);
        // Counted over distinct values, so a long dataset with few statuses is still searched
        // while a column with 61 different texts is skipped.
        if (values.size() > max_filter_values) continue;
        for (const std::string& value : values) {
            Words phrase = words_of(value);
            // A value that begins with a word of the dataset's name would match questions that
            // merely mention the dataset, so it is passed over, as are values under three bytes.
            if (phrase.list.empty() || value.size() < 3 || names_source(source, phrase.list.front())) continue;
            if (question.has_phrase(phrase.list)) {
                filters.push_back({column, value});
                // The first value found ends the search in this column, so a column gives at most
                // one filter.
                break;
            }
        }
    }
    return filters;
}

}  // namespace halvex
