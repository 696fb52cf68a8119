/*
 * Works out how a question will be computed over one source: which rows, which columns and what to
 * call a row. It fills a plan step by step, first the subject and filters, then the dates, then
 * whatever the intent needs, using the column finder to match words to columns. When something
 * required is missing, it writes a reason into the plan's problem instead of failing, and the
 * other fields may then be incomplete. The plan keeps a pointer to the source, which must outlive
 * it.
 */
#include "agent/record_plan.h"

#include <algorithm>
#include <set>

#include "agent/column_finder.h"
#include "agent/figure_format.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

// Compared whole with the question's words, so entries must have the form that Words gives them;
// "doe" and "wa" stand here for that reason.
const std::set<std::string> filler_words = {"of", "the", "a", "an", "did", "do", "doe", "we", "i", "have", "had", "our", "my",
                                            "were", "are", "wa", "is", "there", "in", "total", "new", "many", "much", "all"};
const std::set<std::string> row_words = {"record", "row", "entry", "item", "line", "transaction", "document"};
const std::set<std::string> amount_words = {"amount", "revenue", "sale", "turnover", "income", "value", "spend", "spent"};

// A single word of a longer filter value is enough, so each part of a two-word value is recognised
// as belonging to the filter.
bool in_filter(const RowSelection& selection, const std::string& word) {
    for (const ValueFilter& filter : selection.filters)
        if (words_of(filter.value).has(word)) return true;
    return false;
}

// The thing counted: the first word after "how many", "number of" or "count" that is not filler or a filter value.
std::string counted_noun(const Words& question, const RowSelection& selection) {
    // A missing word gives list.size(). If all three are missing, the loop starts past the end and
    // the noun stays empty.
    std::size_t start = question.find("many");
    if (start == question.list.size()) start = question.find("count");
    if (start == question.list.size()) start = question.find("number");
    for (std::size_t i = start + 1; i < question.list.size(); ++i) {
        const std::string& word = question.list[i];
        if (!filler_words.count(word) && !in_filter(selection, word)) return word;
    }
    return "";
}

bool speaks_of_amounts(const Words& question) {
    for (const std::string& word : question.list)
        if (amount_words.count(word)) return true;
    return false;
}

// What one row is called: the last word of the source's name ("orders" of "sales_orders") when the
// question names the source, else "records".
std::string source_subject(const DatasetSource& source, const Words& question) {
    Words name = words_of(source.name);
    bool named = std::any_of(question.list.begin(), question.list.end(), [&](const std::string& word) { return name.has(word); });
    // Names such as "transactions" say nothing more specific than a row, so they fall back to
    // "records" too. plan_record_query tests for that exact word when it decides whether a total
    // is really a count.
    if (!named || name.list.empty() || row_words.count(name.list.back())) return "records";
    return plural(name.list.back());
}

// Tries the readings from plain to specific. No noun or a general row word counts rows, and so
// does a noun from the source's name; a noun that matches a text column counts its different
// values, so "how many customers" over orders gives "different customers". Any other noun is
// reported as a problem, not answered with a count of something else.
void plan_count(RecordPlan& plan, const Words& question) {
    const DatasetSource& source = *plan.source;
    std::string noun = counted_noun(question, plan.selection);
    if (noun.empty() || row_words.count(noun)) return;
    if (names_source(source, noun)) {
        plan.subject = plural(noun);
        return;
    }
    if (auto column = mentioned_column(source, Words{{noun}}, {Kind::text})) {
        plan.distinct = column;
        plan.subject = "different " + plural(noun);
        return;
    }
    plan.problem = "I couldn't find anything called \"" + plural(noun) + "\" in " + source.name + ".";
}

// A numeric column named in the question wins. Otherwise one is chosen only if the caller requires
// it or the question speaks of amounts, and finding none is a problem only when required.
void plan_measure(RecordPlan& plan, const Words& question, bool required) {
    const DatasetSource& source = *plan.source;
    if (auto named = mentioned_column(source, question, {Kind::number})) {
        plan.measure = named;
        return;
    }
    if (required || speaks_of_amounts(question)) plan.measure = measure_column(source, question);
    if (required && !plan.measure) plan.problem = source.name + " has no numeric column I could add up.";
}

}  // namespace

std::string plural(const std::string& word) {
    // Only a consonant before the y changes it: "day" becomes "days". The size check keeps the
    // index of the letter before it from wrapping around.
    if (word.size() > 1 && word.back() == 'y' && std::string("aeiou").find(word[word.size() - 2]) == std::string::npos)
        return word.substr(0, word.size() - 1) + "ies";
    if (!word.empty() && (word.back() == 's' || word.back() == 'x')) return word + "es";
    return word + "s";
}

RecordPlan plan_record_query(const DatasetSource& source, const Words& question, QuestionIntent intent,
                             const std::optional<DatePeriod>& period) {
    RecordPlan plan;
    plan.source = &source;
    plan.intent = intent;
    plan.subject = source_subject(source, question);
    // Must be set before plan_count runs, because counted_noun skips the words that the filters
    // already use.
    plan.selection.filters = value_filters(source, question);
    bool needs_dates = period || intent.intent == Intent::trend || intent.intent == Intent::overview;
    if (needs_dates) plan.selection.date_column = date_column(source, question);
    if (period) {
        // The period is stored only once a date column is known, since select_rows dereferences
        // that column whenever a period is set.
        if (!plan.selection.date_column) {
            plan.problem = source.name + " has no date column, so I can't tell which records fall in " + period->label + ".";
            return plan;
        }
        plan.selection.period = period;
    }
    switch (intent.intent) {
        case Intent::count: plan_count(plan, question); break;
        case Intent::total:
            // "total orders" without an amount counts rows.
            if (!speaks_of_amounts(question) && !mentioned_column(source, question, {Kind::number}) && plan.subject != "records")
                plan.intent.intent = Intent::count;
            else
                plan_measure(plan, question, true);
            break;
        case Intent::average: plan_measure(plan, question, true); break;
        case Intent::top:
            plan.group = mentioned_column(source, question, {Kind::text});
            if (!plan.group) {
                std::string names;
                for (std::size_t column = 0; column < source.columns.size(); ++column)
                    if (source.column_kinds[column] == Kind::text) names += (names.empty() ? "" : ", ") + readable_name(source.columns[column]);
                plan.problem = "Tell me what to rank in " + source.name + (names.empty() ? "." : ", for example by " + names + ".");
                break;
            }
            plan_measure(plan, question, false);
            // A ranking prefers a sum even when the question names no amount; it goes by number of
            // rows only if measure_column finds nothing.
            if (!plan.measure) plan.measure = measure_column(source, question);
            break;
        case Intent::trend:
            if (!plan.selection.date_column) plan.problem = source.name + " has no date column to follow month by month.";
            plan_measure(plan, question, false);
            break;
        case Intent::overview:
            // Everything in an overview is optional, so a missing measure or group leaves out a
            // part and is no problem.
            plan.measure = measure_column(source, question);
            plan.group = category_column(source, question);
            break;
        default: break;
    }
    return plan;
}

}  // namespace halvex
