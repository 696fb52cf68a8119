/*
 * Answers questions about a stored dataset itself: which columns it has, what can be asked of it
 * and which dates it covers. The words of the question are first sorted into one of these kinds,
 * then one source with rows is settled on, and the builder for that kind writes the answer. The
 * builders return Markdown and, where they have a table or metrics to show, a structured response;
 * the entry point adds the source's name afterwards. Cells are read by column position, so a
 * source's columns, its column kinds and the cells of each row must line up.
 */
#include "agent/answers/data_itself_answers.h"

#include <algorithm>

#include "agent/execution/column_profile.h"
#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/named_sources.h"
#include "agent/answers/query_answer.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/source_choice.h"
#include "core/figure_format.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

// Texts shown per column. A column with four different texts shows three and then "(4 different)".
constexpr std::size_t example_values = 3;
constexpr std::size_t max_suggestions = 6;

std::string column_name(const DatasetSource& source, std::size_t column) { return readable_column(source.columns[column]); }

// One record takes the singular noun; zero and larger counts take the plural. The partial note is
// joined on directly, so any space before it has to come from partial_note.
std::string stored_records(const DatasetSource& source) {
    return grouped_count(source.record_count()) + " " + (source.record_count() == 1 ? row_noun(source) : plural_noun(row_noun(source))) + partial_note(source);
}

// A column's values in brief: the most common texts, the range of numbers, the first and last date.
std::string examples(const DatasetSource& source, std::size_t column) {
    // The column's kind picks the form: a text column returns early with its leading values, while
    // dates and numbers share the low and high scan below.
    Kind kind = source.column_kinds[column];
    if (kind == Kind::text) {
        std::string text;
        auto counts = value_counts(source, column);
        for (std::size_t i = 0; i < counts.size() && i < example_values; ++i) text += (i == 0 ? "" : ", ") + counts[i].value;
        return counts.size() > example_values ? text + ", … (" + grouped_count(counts.size()) + " different)" : text;
    }
    // The first matching cell sets both, so testing low alone later tells whether high is set too.
    std::optional<DatasetValue> low, high;
    for (const auto& row : source.rows) {
        const DatasetValue& value = row[column];
        // Cells of another kind would be compared by a field that does not hold their value. A
        // column of kind missing would match its own cells, so it is ruled out separately and ends
        // as empty text.
        if (value.kind != kind || kind == Kind::missing) continue;
        // Dates are compared as doubles, which hold whole milliseconds exactly up to 2^53, far
        // beyond ordinary calendar dates.
        auto key = [kind](const DatasetValue& v) { return kind == Kind::date ? static_cast<double>(v.date_ms) : v.number; };
        if (!low || key(value) < key(*low)) low = value;
        if (!high || key(value) > key(*high)) high = value;
    }
    if (!low) return "";
    if (kind == Kind::date) return day_label(low->date_ms) + " to " + day_label(high->date_ms);
    return grouped_number(low->number) + " to " + grouped_number(high->number);
}

// Walks the columns once and fills two tables side by side: text cells for the Markdown, and JSON
// rows for the structured response, where the filled count stays a number. Keep the two in step
// when adding a column to either.
AnalystAnswer columns_answer(const DatasetSource& source) {
    std::vector<std::vector<std::string>> rows;
    nlohmann::json table_rows = nlohmann::json::array();
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        // With 10 records and 3 empty cells this gives 7. The subtraction is unsigned, so
        // empty_cells must never exceed the record count.
        std::size_t filled = source.record_count() - empty_cells(source, column);
        std::string name = column_name(source, column), kind = kind_name(source.column_kinds[column]), values = examples(source, column);
        rows.push_back({name, kind, grouped_count(filled), values});
        table_rows.push_back({{"column", name}, {"kind", kind}, {"filled", filled}, {"values", values}});
    }
    AnalystAnswer answer;
    std::string count = grouped_count(source.columns.size()) + " column" + (source.columns.size() == 1 ? "" : "s");
    answer.markdown = "**" + markdown_text(source.name) + "** has " + count + ":\n\n" +
                      markdown_table({"column", "kind", "filled in", "values"}, rows) + "\n\nColumns of " + markdown_text(source.name) + " as stored: " +
                      count + ", read over " + stored_records(source) + ".";
    answer.rich_response = {{"title", "Columns of " + source.name},
                            {"period", "All stored records"},
                            {"summary", source.name + " has " + count + "."},
                            {"components", {{{"type", "table"}, {"title", "Columns of " + source.name},
                                             {"columns", {"column", "kind", "filled", "values"}}, {"rows", table_rows}}}}};
    return answer;
}

// Questions this dataset answers, built from its own columns; each one the analyst reads as it is.
std::vector<std::string> suggested_questions(const DatasetSource& source) {
    ColumnVocabulary vocabulary(source);
    std::string nouns = plural_noun(row_noun(source));
    // The amount column is preferred; without one, the loop settles for the first numeric column.
    std::optional<std::size_t> number = vocabulary.amount_column(), category;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (!number && source.column_kinds[column] == Kind::number) number = column;
        // A category with a single value would make every breakdown one row long, so at least two
        // are required.
        if (!category && vocabulary.is_category(column) && vocabulary.values_of(column).size() >= 2) category = column;
    }
    bool dated = !vocabulary.date_columns().empty();
    std::vector<std::string> questions;
    // Each template is added only when the columns it needs exist, so that a suggestion does not
    // ask for a date, number or category the source lacks.
    if (dated) questions.push_back("How many " + nouns + " last month?");
    if (number && category) questions.push_back("Total " + column_name(source, *number) + " by " + column_name(source, *category));
    if (number && dated) questions.push_back(column_name(source, *number) + " by month");
    if (category) questions.push_back("Top 5 " + column_name(source, *category) + " by number of " + nouns);
    if (number) questions.push_back("Median " + column_name(source, *number));
    if (number) questions.push_back(column_name(source, *number) + " per " + row_noun(source));
    // Adds at most one question about empty cells, and only while there is room. A source with a
    // date, a number and a category already has six questions and gets none; with a date and a
    // number but no category it has four, so this one becomes the fifth.
    for (std::size_t column = 0; column < source.columns.size() && questions.size() < max_suggestions; ++column)
        if (empty_cells(source, column) > 0) {
            questions.push_back("How many " + nouns + " have no " + column_name(source, column) + "?");
            break;
        }
    if (questions.size() > max_suggestions) questions.resize(max_suggestions);
    return questions;
}

// Puts the guidance in front of the column listing from columns_answer. The structured response is
// kept from there unchanged, so the suggested questions appear in the Markdown only.
AnalystAnswer what_to_ask_answer(const DatasetSource& source) {
    AnalystAnswer answer = columns_answer(source);
    std::string questions;
    for (const std::string& question : suggested_questions(source)) questions += "\n- " + markdown_text(question);
    answer.markdown = "You can ask for counts, totals, averages, medians and percentiles, ratios such as \"per " + markdown_text(row_noun(source)) +
                      "\", rankings, breakdowns by a column or by month, and comparisons between periods in **" + markdown_text(source.name) +
                      "**, for example:" + questions + "\n\n" + answer.markdown;
    return answer;
}

// Without a date column the answer lists the column names instead and carries no structured
// response. Otherwise each date column gets its own line and metric.
AnalystAnswer period_answer(const DatasetSource& source) {
    ColumnVocabulary vocabulary(source);
    std::vector<std::size_t> dates = vocabulary.date_columns();
    AnalystAnswer answer;
    if (dates.empty()) {
        answer.markdown = "**" + markdown_text(source.name) + "** has no date column, so its records cover no period I can name. Its columns: " +
                          [&] {
                              std::string names;
                              for (std::size_t c = 0; c < source.columns.size(); ++c) names += (c == 0 ? "" : ", ") + markdown_text(column_name(source, c));
                              return names;
                          }() + ".";
        return answer;
    }
    DatasetTable table(source);
    // The query sets a dataset but no period or filter, so the spans are read over all stored
    // records.
    AnalystQuery all;
    all.dataset = source.name;
    QueryExecutor executor(table, all);
    std::string lines;
    nlohmann::json components = nlohmann::json::array();
    std::string headline;
    for (std::size_t column : dates) {
        DateSpan span = executor.date_span(column);
        // A date column whose cells hold no date has no first or last day to print, so it gets
        // neither a line nor a metric.
        if (span.dated == 0) continue;
        std::string name = markdown_text(column_name(source, column));
        std::string covered = day_label(span.first_ms) + " to " + day_label(span.last_ms);
        // The first date column that holds dates supplies the headline; later ones appear in the
        // list below it. If none does, the headline stays empty and is replaced after the loop.
        if (headline.empty()) headline = "**" + markdown_text(source.name) + "** covers **" + covered + "** (by " + name + ").";
        lines += "\n- " + name + ": first " + day_label(span.first_ms) + ", last " + day_label(span.last_ms) + "; " + grouped_count(span.dated) + " of " +
                 grouped_count(source.record_count()) + " records hold a date.";
        components.push_back({{"type", "metric"}, {"title", "Dates of " + column_name(source, column)}, {"value", covered},
                              {"description", grouped_count(span.dated) + " of " + grouped_count(source.record_count()) + " records hold a date"}});
    }
    if (headline.empty()) headline = "No record of **" + markdown_text(source.name) + "** holds a date.";
    answer.markdown = headline + "\n" + lines + "\n\nFirst and last date of each date column of " + markdown_text(source.name) + ", read over " +
                      stored_records(source) + ".";
    answer.rich_response = {{"title", "Period covered by " + source.name}, {"period", "All stored records"}, {"summary", headline}, {"components", components}};
    return answer;
}

// Matches the exact name and returns the first hit, or null. The pointer leads into records, so it
// is valid only while those sources stay in place.
const DatasetSource* source_named(const OrganisationRecords& records, const std::string& name) {
    for (const DatasetSource& source : records.sources)
        if (source.name == name) return &source;
    return nullptr;
}

// "the distance range" asks for the lowest and highest distance, not for the period the data covers.
bool asks_range_of_a_number(const Words& w, const DatasetSource& source) {
    if (!w.has("range")) return false;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != Kind::number) continue;
        // One shared word is enough: a numeric column "trip distance" matches a question with
        // "distance". Words of one or two characters are ignored, because short ones such as "of"
        // would match by chance.
        for (const std::string& word : words_of(source.columns[column]).list)
            if (word.size() > 2 && w.has(word)) return true;
    }
    return false;
}

}  // namespace

// The tests run in a fixed order and the first match wins, so a question that fits both columns
// and what_to_ask is read as columns. A column word alone does not count; it needs a listing word
// or phrase beside it, which leaves questions about the figures in a column alone.
DataItself asks_about_the_data_itself(const Words& w) {
    bool columns = w.has_any({"column", "field", "attribute", "header"});
    if (columns && (w.has_any({"which", "list", "available"}) || w.has_phrase({"what", "column"}) || w.has_phrase({"what", "field"}) ||
                    w.has_phrase({"what", "are", "the"}) || w.has_phrase({"show", "me", "the"}) || w.has_phrase({"how", "many", "column"}) ||
                    w.has_phrase({"how", "many", "field"})))
        return DataItself::columns;
    if (w.has_phrase({"can", "i", "ask"}) || w.has_phrase({"could", "i", "ask"}) || w.has_phrase({"should", "i", "ask"}) ||
        w.has_phrase({"can", "you", "answer"}) || w.has_phrase({"can", "i", "find", "out"}))
        return DataItself::what_to_ask;
    bool span_word = w.has_any({"period", "range", "span", "timeframe", "timespan"}) || w.has_phrase({"time", "frame"}) || w.has_phrase({"date", "range"});
    bool short_question = w.list.size() <= 8;  // "what period does it cover", not "what was revenue over the period ..."
    // The length limit applies only to the "what" or "which" route; a span word together with
    // "cover" counts at any length. First and last must both appear beside a date word, so asking
    // for the last date alone is not read as a period question.
    if ((span_word && (w.has_any({"cover", "covered", "covering"}) || (short_question && w.has_any({"what", "which"})))) || w.has_phrase({"how", "far", "back"}) ||
        (w.has_any({"first", "earliest", "oldest"}) && w.has_any({"last", "latest", "newest"}) && w.has_any({"date", "dates", "day"})) ||
        (w.has("when") && w.has_any({"start", "begin", "end"}) && w.has_any({"data", "dataset", "record"})))
        return DataItself::period;
    return DataItself::none;
}

std::optional<AnalystAnswer> answer_about_the_data_itself(const std::string& question, const OrganisationRecords& records,
                                                          const std::string& conversation_dataset) {
    DataItself kind = asks_about_the_data_itself(words_of(question));
    if (kind == DataItself::none) return std::nullopt;
    QuestionText text(question);
    std::vector<const DatasetSource*> candidates, named;
    std::vector<const DatasetSource*> by_name = named_sources(question, records);
    for (const DatasetSource& source : records.sources) {
        // Sources without rows are not candidates, so they are never offered as options either.
        if (source.rows.empty()) continue;
        candidates.push_back(&source);
        // Either way of recognising a name is enough. The lookup compares addresses, so
        // named_sources must return pointers into these same records.
        if (question_names_source(text, source) || std::find(by_name.begin(), by_name.end(), &source) != by_name.end()) named.push_back(&source);
    }
    if (candidates.empty()) return std::nullopt;
    const DatasetSource* source = nullptr;
    // Exactly one named source wins, then the conversation's dataset if it has rows, then a sole
    // candidate. Two or more named sources skip both fallbacks, since the question itself is
    // ambiguous.
    if (named.size() == 1) source = named.front();
    else if (named.empty() && source_named(records, conversation_dataset) && !source_named(records, conversation_dataset)->rows.empty())
        source = source_named(records, conversation_dataset);
    else if (named.empty() && candidates.size() == 1) source = candidates.front();
    if (!source) {
        Clarification which{"Which dataset do you mean?", {}};
        // Offers just the named sources when several were named, otherwise all candidates. Each
        // option is built from the original question and one dataset name.
        for (const DatasetSource* candidate : named.empty() ? candidates : named) which.options.push_back(question_naming(question, candidate->name));
        return clarification_answer(which);
    }
    // This check needs the chosen source's columns, so it can run only once the source is settled.
    if (kind == DataItself::period && asks_range_of_a_number(words_of(question), *source)) return std::nullopt;
    AnalystAnswer answer = kind == DataItself::columns ? columns_answer(*source) : kind == DataItself::what_to_ask ? what_to_ask_answer(*source) : period_answer(*source);
    answer.source_names.push_back(source->name);
    answer.dataset = source->name;
    return answer;
}

}  // namespace halvex
