/*
 * Writes the answers that describe the workspace rather than compute a figure: its data sources,
 * its plan usage, its description, and the reply given when a question can't be answered. Each
 * answer function takes records or JSON already loaded by its caller and returns a finished
 * answer, without keeping state between calls. The sources answer and the decline both branch on
 * whether any source exists, sharing one hint on how to add data when none does. When there are
 * sources, the decline ends with example questions built from the largest one, so its suggestions
 * use names found in the user's own data.
 */
#include "agent/answers/workspace_answers.h"

#include "agent/execution/answer_bounds.h"
#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/understanding/row_noun.h"
#include "core/json_body.h"

namespace halvex {

namespace {

// A plain character pointer, so callers wrap the text before it in std::string; two character
// pointers can't be joined with +.
const char* add_data_hint =
    "Import a CSV or Excel file (drop it on the Data page or in this chat), or connect a system on the Integrations page, "
    "and I can count, total, rank and trend its records.";

// A source's column names are listed while the list stays within this many characters (so that it
// fits an answer's table cell), each name up to `listed_column_characters` long.
constexpr std::size_t listed_characters = 80;
// Keeps one very long name from using up the whole list.
constexpr std::size_t listed_column_characters = 30;

// "order_id, amount and 12 more": the first column names of a source, and how many more it has.
std::string column_list(const DatasetSource& source) {
    std::string list;
    std::size_t listed = 0;
    for (; listed < source.columns.size(); ++listed) {
        std::string name = shortened(source.columns[listed], listed_column_characters);
        // The 2 stands for the ", " separator. With three names of 30 characters, the second
        // brings the list to 62 and the third would bring it to 94, so two are listed and "and 1
        // more" follows. The first name is exempt from the check, and the closing "and ... more"
        // is not counted against the limit.
        if (listed > 0 && list.size() + name.size() + 2 > listed_characters) break;
        list += (listed == 0 ? "" : ", ") + name;
    }
    // After the loop `listed` is the number of names written, so the difference is what was left
    // out; a complete list gets no suffix.
    if (listed < source.columns.size()) list += " and " + grouped_count(source.columns.size() - listed) + " more";
    return list;
}

}  // namespace

// Questions this source can answer, phrased with its own names.
std::string examples_for(const DatasetSource& source) {
    // The vocabulary decides which columns act as amount, category and date. The count question is
    // always offered, and each further example appears only when the source has the columns it
    // needs.
    ColumnVocabulary vocabulary(source);
    std::string name = markdown_text(source.name);
    std::string records = markdown_text(plural_noun(vocabulary.noun()));
    std::string text = "\n\nFor example, about **" + name + "**:\n\n- How many " + records + " last month?";
    auto amount = vocabulary.amount_column();
    std::string measure = amount ? markdown_text(readable_column(source.columns[*amount])) : "";
    std::string group;
    // Stops at the first column suited to a ranking.
    for (std::size_t column = 0; column < source.columns.size() && group.empty(); ++column) {
        std::size_t values = vocabulary.is_category(column) ? vocabulary.values_of(column).size() : 0;
        // A single value leaves nothing to rank, and more than 20 make a poor grouping. Requiring
        // fewer values than rows rules out columns that differ on every row: 12 rows with 12
        // values are rejected, 12 rows with 4 are accepted.
        if (values >= 2 && values <= 20 && values < source.rows.size()) group = markdown_text(readable_column(source.columns[column]));
    }
    if (!measure.empty()) text += "\n- What was the total " + measure + " last month?";
    if (!group.empty()) text += "\n- Top 5 " + group + (measure.empty() ? "" : " by " + measure);
    // Without an amount column the trend is phrased over the records themselves.
    if (!vocabulary.date_columns().empty()) text += "\n- " + (measure.empty() ? records : measure) + " by month";
    return text;
}

AnalystAnswer answer_sources(const OrganisationRecords& records) {
    AnalystAnswer answer;
    if (records.sources.empty()) {
        answer.markdown = std::string("Your workspace has no data sources with stored records yet. ") + add_data_hint;
        return answer;
    }
    std::vector<std::vector<std::string>> rows;
    nlohmann::json table_rows = nlohmann::json::array();
    for (const DatasetSource& source : records.sources) {
        // A partly stored source shows both numbers, such as "300 of 1,000"; a complete one shows
        // just its count.
        std::string stored = grouped_count(source.record_count()) + (source.truncated ? " of " + grouped_count(source.total_rows) : "");
        std::string columns = column_list(source);
        // The cells must stay in the order of the Markdown headings below.
        rows.push_back({source.name, source.type, stored, columns, source.last_synced_at});
        // The keys must match the column names given to the table component below, which has no
        // column for the last sync.
        table_rows.push_back({{"source", source.name}, {"type", source.type}, {"records", stored}, {"columns", columns}});
        answer.source_names.push_back(source.name);
    }
    std::string count = grouped_count(records.sources.size());
    answer.markdown = "Your workspace has **" + count + "** data source" + (records.sources.size() == 1 ? "" : "s") + " with **" +
                      grouped_count(records.stored_rows()) + "** stored records:\n\n" +
                      markdown_table({"Source", "Type", "Records", "Columns", "Last synced"}, rows);
    answer.rich_response = {
        {"title", "Data sources"},
        {"period", "Now"},
        {"summary", "Data sources with stored records"},
        {"components", {{{"type", "metric"}, {"title", "Data sources"}, {"value", count}},
                        {{"type", "metric"}, {"title", "Stored records"}, {"value", grouped_count(records.stored_rows())}},
                        {{"type", "table"}, {"title", "Data sources"}, {"columns", {"source", "type", "records", "columns"}}, {"rows", table_rows}}}}};
    return answer;
}

AnalystAnswer answer_plan_usage(const nlohmann::json& usage) {
    std::string plan = text_member(usage, "accountType");
    // Capitalises the plan for display, "pro" becoming "Pro". The empty check protects the access
    // to the first character, and the cast to unsigned char is needed because std::toupper is
    // undefined for negative values other than EOF.
    if (!plan.empty()) plan[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(plan[0])));
    // The typed zero makes the lookup read a 64-bit integer; a plain 0 would read an int and could
    // cut off large token counts. A missing member counts as zero.
    std::int64_t used = usage.value("tokensUsed", std::int64_t{0});
    std::int64_t limit = usage.value("tokenLimit", std::int64_t{0});
    double percentage = usage.value("percentage", 0.0);
    char percent[32];
    // Two decimals, with %% printing the sign itself: 87.456 becomes "87.46%".
    std::snprintf(percent, sizeof percent, "%.2f%%", percentage);
    AnalystAnswer answer;
    answer.markdown = "You're on the **" + plan + "** plan: **" + grouped_integer(used) + "** of **" + grouped_integer(limit) +
                      "** AI tokens used this month (" + percent + ").";
    answer.markdown += usage.value("throttled", false)
                           ? " The monthly limit is reached, so new questions wait for next month or a plan upgrade in the portal."
                           : " Usage resets at the start of each calendar month (UTC); billing and upgrades are managed in the portal.";
    // Built after the closing sentence is appended, because the summary copies the finished text.
    answer.rich_response = {{"title", "Plan and usage"},
                            {"period", "This month"},
                            {"summary", answer.markdown},
                            {"components", {{{"type", "metric"}, {"title", "Plan"}, {"value", plan}},
                                            {{"type", "metric"}, {"title", "Tokens used"}, {"value", grouped_integer(used)}, {"description", percent}},
                                            {{"type", "metric"}, {"title", "Monthly limit"}, {"value", grouped_integer(limit)}}}}};
    return answer;
}

AnalystAnswer answer_workspace(const nlohmann::json& workspace_context) {
    AnalystAnswer answer;
    std::string company = text_member(workspace_context, "companyName");
    std::string description = text_member(workspace_context, "description");
    // Either one is enough for an answer; the advice on where to add them is given only when both
    // are missing.
    if (company.empty() && description.empty()) {
        answer.markdown = "No workspace description is stored yet. Add your company name and a short description under Settings → Workspace, "
                          "and I'll take it into account.";
        return answer;
    }
    answer.markdown = company.empty() ? "Your workspace" : "**" + company + "**";
    // Continues the opening chosen above, so each combination reads as one sentence: a name alone
    // gives "**Acme** has no description stored yet.", a description alone gives "Your workspace:
    // " and the text.
    answer.markdown += description.empty() ? " has no description stored yet." : ": " + description;
    // Optional details, listed in this order; those absent or empty leave no line.
    for (const char* member : {"industry", "goals", "targetAudience"}) {
        std::string value = text_member(workspace_context, member);
        if (!value.empty()) answer.markdown += "\n\n- " + readable_name(member) + ": " + value;
    }
    return answer;
}

AnalystAnswer answer_cannot(const std::string& reason, const OrganisationRecords& records) {
    AnalystAnswer answer;
    answer.markdown = reason.empty() ? "I can't answer that from your workspace's data." : reason;
    // Returning here also guards the code below, which takes the front of the source list and
    // needs at least one entry.
    if (records.sources.empty()) {
        answer.markdown += std::string(" Your workspace has no stored records yet. ") + add_data_hint;
        return answer;
    }
    answer.markdown += " I answer only from your stored records and workspace settings: counts, distinct counts, totals, averages, "
                       "medians and percentiles, ratios such as revenue per order, lowest and highest values, shares, rankings (also "
                       "within each group), breakdowns by a column or by day, week, month, quarter or year, comparisons between periods "
                       "(also with a year earlier) and why a figure changed, a dataset's columns and the period it covers, your data "
                       "sources, your plan and usage.";
    // Points into the caller's records, so no source is copied. Equal record counts keep the
    // earlier source, since only a strictly larger one replaces it.
    const DatasetSource* largest = &records.sources.front();
    for (const DatasetSource& source : records.sources)
        if (source.record_count() > largest->record_count()) largest = &source;
    answer.markdown += examples_for(*largest);
    answer.markdown += "\n\nIf the figures you need live elsewhere, import them as a file or connect the system on the Integrations page.";
    return answer;
}

}  // namespace halvex
