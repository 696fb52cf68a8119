/*
 * Checks the noun used for a source's rows, such as "orders" or "expenses", and its use in an
 * answer. The first test derives the noun from source and column names alone, and the second runs
 * the analyst on a count to see the noun in the finished text.
 */
#include <gtest/gtest.h>

#include "agent/chat/analyst.h"
#include "agent/understanding/row_noun.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

struct NounCase {
    std::string source;
    std::vector<std::string> columns;
    std::string plural;
};

}  // namespace

// Years, file extensions and leading words are passed over, so "team_expenses_2025" gives
// "expenses". When the name is only a year, an identifier column helps: "Expense ID" gives
// "expenses". Names such as "ledger", "status" and "inventory" fall back to "records".
TEST(RowNounTest, ComesFromTheSourceNameOrItsIdentifierElseRecords) {
    const std::vector<NounCase> cases = {
        {"sales_orders", {"order_id", "amount"}, "orders"},
        {"Shipments 2024.csv", {"tracking", "weight"}, "shipments"},
        {"team_expenses_2025", {"spent_on", "amount"}, "expenses"},
        {"orders_2024", {"year", "amount"}, "orders"},
        {"support-tickets", {"ticket_id"}, "tickets"},
        {"Q3 categories.xlsx", {"name"}, "categories"},
        {"2024", {"Expense ID", "amount"}, "expenses"},
        {"ledger", {"entry_no", "amount"}, "records"},
        {"data_export_v2", {"year", "amount"}, "records"},
        {"2024", {"year", "amount"}, "records"},
        {"status", {"code"}, "records"},
        {"inventory", {"sku", "count"}, "records"},
    };
    for (const NounCase& c : cases) {
        // The source has no rows, so the noun can come only from the names.
        DatasetSource source = source_of(c.source, c.columns, {});
        EXPECT_EQ(plural_noun(row_noun(source)), c.plural) << c.source;
    }
}

// A file named only by its year: the count names records, never the name or a column value.
TEST(RowNounTest, ACountNeverCallsRecordsByAColumnValue) {
    // Three of the four rows have region North. Neither the name "2024" nor the columns offer a
    // noun, which leaves "records".
    OrganisationRecords records{{source_of("2024", {"region", "amount"}, {{"North", "10"}, {"North", "20"}, {"North", "5"}, {"South", "1"}})}};
    // The callback captures `records` by reference, so they must outlive the run. Context and
    // usage are null JSON, as this question needs neither.
    AnalystWorkspace workspace{.records = [&] { return records; }, .workspace_context = [] { return nlohmann::json(); }, .usage = [] { return nlohmann::json(); }};
    SilentObserver observer;
    // Dereferencing the result requires that the analyst gives an answer to this question.
    AnalystAnswer answer = *run_analyst({"How many records have region North?", 0, false, 6, "", nullptr}, workspace, observer);
    EXPECT_TRUE(answer.markdown.starts_with("**3 records**.")) << answer.markdown;
}

}  // namespace halvex::test
