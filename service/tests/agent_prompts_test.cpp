/*
 * Renders the Web UI's prompt table for two datasets, puts every resulting question to the analyst
 * in this process, and checks the kind of answer and its figures. The test walks the datasets;
 * prompts_for fills the placeholders, expectations() says what an id must get, ask() runs the
 * analyst over both sources together, and expect_answer() compares the result with sums taken
 * straight from the rows. Tables and records are built once and shared, and their order counts:
 * the demo orders come first and stand for the workspace when a prompt names no source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "core/figure_format.h"
#include "seed/demo_irregularities.h"
#include "seed/demo_orders.h"
#include "support/analyst_support.h"

// Every prompt the Web UI sends on the user's behalf, from the table the Web UI itself renders them
// from, asked of the analyst for the demo orders and for an imported expenses file.

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z.
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

// What a prompt must get back.
enum class Expect { summary, field, report, sources, plan, person, records, help, attached };

// Each prompt of the table with the answer it must get; a prompt added to the table without an entry
// here fails the test until someone decides what it must get.
const std::map<std::string, Expect>& expectations() {
    // Looked up by prompt id while the test walks the prompt table, so an id renamed there has to
    // be renamed here too.
    static const std::map<std::string, Expect> expected = {
        {"suggestion.orders-last-month", Expect::records},
        {"suggestion.summarise-sources", Expect::sources},
        {"suggestion.sales-report", Expect::report},
        {"suggestion.plan-billing", Expect::plan},
        {"suggestion.invite-member", Expect::help},
        {"suggestion.source.summarise", Expect::summary},
        {"suggestion.source.recent-change", Expect::summary},
        {"suggestion.source.compare", Expect::summary},
        {"suggestion.source.report", Expect::report},
        {"suggestion.business.monitor", Expect::summary},
        {"suggestion.business.connect", Expect::person},
        {"suggestion.business.uploads", Expect::summary},
        {"suggestion.business.briefing", Expect::report},
        {"dataset-card.summarise", Expect::summary},
        {"dataset-card.stands-out", Expect::summary},
        {"field.number", Expect::field},
        {"field.date", Expect::field},
        {"field.boolean", Expect::field},
        {"field.text", Expect::field},
        {"data-page.summarise-files", Expect::summary},
        {"data-page.add-source", Expect::person},
        {"data-page.ask-about-source", Expect::summary},
        {"knowledge-page.summarise-files", Expect::summary},
        {"knowledge-page.add-document", Expect::help},
        {"integrations.ask-halvex", Expect::person},
        {"reports.create-with-halvex", Expect::report},
        {"staging.ask-without-saving", Expect::attached},
    };
    return expected;
}

// Uses the same moment that ask() gives the analyst, so that a prompt about last month and the
// dates of the orders are measured from one clock. The irregularities are added to the table in
// place.
Table orders_table() {
    Table table = demo_orders(now);
    add_demo_irregularities(table);
    return table;
}

// An imported expenses file: five months, four categories, a yes/no column and notes left empty.
Table expenses_table() {
    Table table{{"expense_id", "spent_on", "category", "department", "amount", "approved", "note"}, {}};
    const char* categories[] = {"Travel", "Supplies", "Software", "Meals"};
    const char* departments[] = {"Sales", "Marketing", "Engineering"};
    // Fifteen rows fall in each month. Row 45 has 10 + 3 = 13, which becomes January 2026.
    for (int i = 0; i < 75; ++i) {
        int month = 10 + i / 15;  // October 2025 to February 2026
        int year = month > 12 ? 2026 : 2025;
        char day[16], id[16], amount[16];
        // The day stays between 1 and 28, so it exists in February as well. Row 74 has month 14
        // and day 1 + 222 % 28 = 27, giving 2026-02-27.
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", year, month > 12 ? month - 12 : month, 1 + (i * 3) % 28);
        std::snprintf(id, sizeof id, "EXP-%04d", 1000 + i);
        // Whole amounts run from 20 to 419 and the cents vary separately. Row 74 gets 20 + 2738 %
        // 400 = 358 and 962 % 100 = 62, so 358.62.
        std::snprintf(amount, sizeof amount, "%d.%02d", 20 + (i * 37) % 400, (i * 13) % 100);
        // Every fifth row is not approved, so the column holds both values, which field_kind needs
        // to call it boolean. Every fourth note is empty, which gives the summaries empty cells to
        // report.
        table.rows.push_back({id, day, categories[i % 4], departments[i % 3], amount, i % 5 == 0 ? "false" : "true", i % 4 == 0 ? "" : "receipt kept"});
    }
    return table;
}

DatasetSource source_from(const std::string& name, const Table& table) { return source_of(name, table.headers, table.rows); }

struct Dataset {
    std::string name;
    Table table;
};

// Must hold exactly two entries with the demo orders first: the test finds the other dataset as 1
// - index, and expect_answer takes the front one as the largest.
const std::vector<Dataset>& datasets() {
    static const std::vector<Dataset> list = {{"sales_orders", orders_table()}, {"team_expenses_2025", expenses_table()}};
    return list;
}

// The demo orders and the imported file, side by side as a workspace holds them after an import.
const OrganisationRecords& workspace_records() {
    // Built on first use and kept; the records callback in ask() returns a copy, so one question
    // cannot change the data of the next.
    static const OrganisationRecords records = [] {
        OrganisationRecords all;
        for (const Dataset& dataset : datasets()) all.sources.push_back(source_from(dataset.name, dataset.table));
        return all;
    }();
    return records;
}

nlohmann::json prompt_table() {
    // The path is set by the build. If the file cannot be read, parse throws and the test fails
    // rather than passing with no prompts.
    std::ifstream file(HALVEX_AGENT_PROMPTS_FILE);
    return nlohmann::json::parse(file);
}

// The context the chat sends beside a file asked about without saving it.
std::string attached_context(const Dataset& dataset) {
    // The escaped bytes are a dash in UTF-8. Only the first column is profiled and the sample row
    // is empty, which is enough for the analyst to recognise the file and its size.
    return "Attached file (temporary analysis only \xE2\x80\x94 NOT saved): " + dataset.name + ".csv\nRows: " + std::to_string(dataset.table.rows.size()) +
           "; fields: " + std::to_string(dataset.table.headers.size()) + "\nField profile:\n- " + dataset.table.headers[0] +
           " [text] distinct=" + std::to_string(dataset.table.rows.size()) + "\nSample rows (first 1):\n{}\n";
}

AnalystAnswer ask(const std::string& question, const std::string& context = "") {
    // Collects what the analyst saves during this one question; the callback holds a reference to
    // it, so it has to outlive the run below.
    std::vector<nlohmann::json> saved;
    AnalystWorkspace workspace{.records = [] { return workspace_records(); },
                               .workspace_context = [] { return nlohmann::json{{"companyName", "Trailhead Outfitters"}}; },
                               .usage = [] { return nlohmann::json{{"accountType", "free"}, {"tokensUsed", 234}, {"tokenLimit", 250000}}; },
                               .save_report = [&saved](const nlohmann::json& report) { saved.push_back(report); }};
    SilentObserver observer;
    AnalystAnswer answer = *run_analyst({question, now, true, 6, context, nullptr}, workspace, observer);
    // Comparing the two truths works in both directions: announcing a report that was not saved
    // fails, and so does saving one without saying so.
    EXPECT_EQ(answer.markdown.starts_with("I created the report"), !saved.empty()) << "a report is saved exactly when it says so: " << question;
    return answer;
}

enum class FieldKind { number, date, boolean, text };

// Sorts a column by its values, not its name, to decide which field prompt applies to it.
FieldKind field_kind(const Table& table, std::size_t column) {
    std::set<std::string> values;
    for (const auto& row : table.rows)
        if (!row[column].empty()) values.insert(row[column]);
    // A column without values counts as text. This must come before the look at the first value,
    // which an empty set does not have.
    if (values.empty()) return FieldKind::text;
    // Both words have to occur; a column with only "true" goes on to the check below.
    if (values == std::set<std::string>{"false", "true"}) return FieldKind::boolean;
    // One value decides for the column: the first in string order, since the set is sorted.
    DatasetValue first = parse_dataset_value(*values.begin());
    return first.kind == DatasetValue::Kind::number ? FieldKind::number : first.kind == DatasetValue::Kind::date ? FieldKind::date : FieldKind::text;
}

// Prompts with these ids are asked once for each column of their kind; any other prompt is asked
// once per dataset.
const std::map<std::string, FieldKind> field_prompt_kinds = {
    {"field.number", FieldKind::number}, {"field.date", FieldKind::date}, {"field.boolean", FieldKind::boolean}, {"field.text", FieldKind::text}};

std::string rendered(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        std::string mark = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that contained its own mark
        // could not make the loop endless.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) text.replace(at, mark.size(), value);
    }
    // Catches a placeholder that was added to the prompt table but has no value in prompts_for.
    EXPECT_EQ(text.find('{'), std::string::npos) << "a placeholder without a value: " << text;
    return text;
}

// One prompt rendered for one dataset, with the field it names (field prompts only).
struct Prompt {
    std::string id;
    std::string text;
    std::optional<std::size_t> field;
};

std::vector<Prompt> prompts_for(const Dataset& dataset, const Dataset& other) {
    std::map<std::string, std::string> values = {{"source", dataset.name},
                                                 {"first", dataset.name},
                                                 {"names", dataset.name + " and " + other.name},
                                                 {"files", dataset.name + ".csv"},
                                                 {"description", "an outdoor gear wholesaler"}};
    std::vector<Prompt> prompts;
    // Kept in a variable because items() refers to the object it is called on, which has to live
    // as long as the loop.
    const nlohmann::json table = prompt_table();
    for (const auto& [id, text] : table.items()) {
        auto kind = field_prompt_kinds.find(id);
        if (kind == field_prompt_kinds.end()) {
            prompts.push_back({id, rendered(text.get<std::string>(), values)});
            continue;
        }
        // A kind that no column has yields no prompt. In the expenses file only the approved
        // column gets the boolean one.
        for (std::size_t column = 0; column < dataset.table.headers.size(); ++column) {
            if (field_kind(dataset.table, column) != kind->second) continue;
            values["field"] = dataset.table.headers[column];
            prompts.push_back({id, rendered(text.get<std::string>(), values), column});
        }
    }
    return prompts;
}

// Recognises a refusal by how the answer opens, or by one sentence anywhere in it, so new refusal
// wording in the analyst needs adding here.
bool is_refusal(const AnalystAnswer& answer) {
    for (const char* refusal : {"I can't", "I couldn't", "I don't know", "None of your"})
        if (answer.markdown.starts_with(refusal)) return true;
    return answer.markdown.find("I answer only from your stored records") != std::string::npos;
}

// The object check comes first because value() throws on JSON null, which is what an answer
// without a structured part carries.
bool lists_sources(const AnalystAnswer& answer) { return answer.rich_response.is_object() && answer.rich_response.value("title", "") == "Data sources"; }

bool has(const AnalystAnswer& answer, const std::string& text) { return answer.markdown.find(text) != std::string::npos; }

// The column must be one of the headers, as its position indexes the rows. Empty cells are
// skipped, since std::stod throws on an empty string.
double total_of(const Table& table, const std::string& column) {
    std::size_t at = static_cast<std::size_t>(std::find(table.headers.begin(), table.headers.end(), column) - table.headers.begin());
    double total = 0;
    for (const auto& row : table.rows)
        if (!row[at].empty()) total += std::stod(row[at]);
    return total;
}

// Whether the answer is the one the prompt must get, with figures checked against the rows.
void expect_answer(const Prompt& prompt, Expect expected, const Dataset& dataset, const AnalystAnswer& answer) {
    SCOPED_TRACE(prompt.id + " for " + dataset.name + ": " + prompt.text + "\n" + answer.markdown);
    EXPECT_FALSE(is_refusal(answer));
    // A list of the sources is accepted only where it was asked for; for other prompts it would
    // pass by the question.
    if (expected != Expect::sources) EXPECT_FALSE(lists_sources(answer));
    const std::string name = markdown_text(dataset.name);
    switch (expected) {
        case Expect::summary: {
            // A prompt that does not name the dataset is about the whole workspace, so even in the
            // expenses round its summary must be of the demo orders.
            bool workspace_wide = prompt.text.find(dataset.name) == std::string::npos;
            const Dataset& summarised = workspace_wide ? datasets().front() : dataset;  // the largest source when none is named
            // The name is expected as Markdown, with underscores escaped, and the count with
            // grouping. For the expenses file the answer must contain "**team\_expenses\_2025**
            // holds **75".
            EXPECT_TRUE(has(answer, "**" + markdown_text(summarised.name) + "** holds **" + grouped_integer(static_cast<std::int64_t>(summarised.table.rows.size()))));
            EXPECT_TRUE(has(answer, "Total amount: **" + grouped_number(total_of(summarised.table, "amount")) + "**"));
            EXPECT_TRUE(has(answer, "latest month"));
            EXPECT_TRUE(has(answer, "Empty cells") || has(answer, "No empty cells"));
            // The id in the second row stands for the records; in the expenses file that is
            // EXP-1001.
            EXPECT_FALSE(has(answer, summarised.table.rows[1][0])) << "no record is printed";
            break;
        }
        case Expect::field: {
            // The field is set here, because the ids that expect a field answer are the same four
            // that prompts_for expands by column.
            const std::string& field = dataset.table.headers[*prompt.field];
            EXPECT_TRUE(has(answer, "**" + markdown_text(field) + "** in **" + name + "** is a "));
            EXPECT_EQ(answer.source_names, std::vector<std::string>{dataset.name});
            // Amount is the one column whose figures are recomputed from the rows; other fields
            // are checked for name, kind sentence and source.
            if (field == "amount") {
                std::size_t column = *prompt.field;
                double highest = 0;
                for (const auto& row : dataset.table.rows)
                    if (!row[column].empty()) highest = std::max(highest, std::stod(row[column]));
                EXPECT_TRUE(has(answer, "to **" + grouped_number(highest) + "**"));
                EXPECT_TRUE(has(answer, "total **" + grouped_number(total_of(dataset.table, "amount")) + "**"));
            }
            break;
        }
        case Expect::report: EXPECT_TRUE(has(answer, "I created the report **Report: ")); break;
        case Expect::sources: EXPECT_TRUE(lists_sources(answer)); break;
        case Expect::plan: EXPECT_TRUE(has(answer, "You're on the **Free** plan")); break;
        // These kinds are told apart by which part of the answer is filled, not by wording. Help
        // must be plain text, with neither a structured result nor an interaction.
        case Expect::person: EXPECT_TRUE(answer.interaction.is_object()); break;
        case Expect::records: EXPECT_TRUE(answer.query.is_object()); break;
        case Expect::help: EXPECT_TRUE(answer.rich_response.is_null() && answer.interaction.is_null() && !answer.markdown.empty()); break;
        // Unlike stored sources, the attached file is expected under its name without Markdown
        // escapes.
        case Expect::attached: EXPECT_TRUE(has(answer, "**" + dataset.name + ".csv** has ")); break;
    }
}

}  // namespace

TEST(AgentPromptsTest, EveryPromptOfTheWebUiIsAnsweredForTheDemoAndAnImportedFile) {
    ASSERT_FALSE(prompt_table().empty());
    for (std::size_t index = 0; index < datasets().size(); ++index) {
        const Dataset& dataset = datasets()[index];
        const Dataset& other = datasets()[1 - index];
        std::set<std::string> fields_asked;
        for (const Prompt& prompt : prompts_for(dataset, other)) {
            auto expected = expectations().find(prompt.id);
            // An assertion and not an expectation, because the entry is dereferenced right after.
            ASSERT_NE(expected, expectations().end()) << "no expected answer for the prompt " << prompt.id;
            // Only the prompt about an attached file gets a context; the rest have to be answered
            // from the stored records.
            std::string context = expected->second == Expect::attached ? attached_context(dataset) : "";
            expect_answer(prompt, expected->second, dataset, ask(prompt.text, context));
            if (prompt.field) fields_asked.insert(dataset.table.headers[*prompt.field]);
        }
        // Fails when a kind of field has lost its prompt, as its columns are then never asked
        // about. The expenses file needs all seven.
        EXPECT_EQ(fields_asked.size(), dataset.table.headers.size()) << "every field of " << dataset.name << " has a prompt of its kind";
    }
}

}  // namespace halvex::test
