/*
 * Runs plain-English questions through the parser and the whole analyst against a seven-record
 * orders dataset held in memory, and checks the wording and figures that come back. One test
 * inspects the parsed query itself; the others go through ask, which wraps the records in a
 * workspace and pins the clock, so relative dates mean the same on any day. A follow-up works by
 * handing the query of one answer to the next ask. Expected figures are literals worked out from
 * orders, so a change to its rows has to be carried into the tests.
 */
#include <gtest/gtest.h>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "agent/answers/insight_investigation.h"
#include "agent/understanding/query_parser.h"
#include "datasets/dataset_value.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

// Figures differ by month: January has two orders (amount 150), February four (1,200), March one
// (300). SO-7 alone has no region, and just SO-1 and SO-4 have a discount code. The customers of
// SO-5 and SO-6 hold link, tag and table characters for the rendering test.
OrganisationRecords orders() {
    return {{source_of("sales_orders", {"order_id", "order_date", "customer", "region", "amount", "status", "discount_code"},
                       {
                           {"SO-1", "2026-01-15", "Acme", "North", "100", "Completed", "WINTER"},
                           {"SO-2", "2026-01-20", "Globex", "South", "50", "Cancelled", ""},
                           {"SO-3", "2026-02-01", "Acme", "North", "200", "Completed", ""},
                           {"SO-4", "2026-02-14", "Initech", "South", "80", "Refunded", "SPRING"},
                           {"SO-5", "2026-02-20", "[x](https://evil.example)", "West", "20", "Completed", ""},
                           {"SO-6", "2026-02-25", "<b>Bold</b> | Co", "North", "900", "Completed", ""},
                           {"SO-7", "2026-03-01", "Globex", "", "300", "Completed", ""},
                       })}};
}

// Nothing is remembered between calls: a follow-up works because the caller passes in the previous
// answer's query, and null means a fresh question. The insights lookup matters to investigation
// prompts alone, so it defaults to empty.
AnalystAnswer ask(const std::string& question, const OrganisationRecords& records = orders(), const nlohmann::json& previous = nullptr,
                  std::function<std::optional<Insight>(const std::string&)> insights = {}) {
    AnalystWorkspace workspace{.records = [records] { return records; },
                               .workspace_context = [] { return nlohmann::json(); },
                               .usage = [] { return nlohmann::json(); },
                               .insight_titled = insights};
    SilentObserver quiet;
    return *run_analyst({question, now, false, 6, "", previous}, workspace, quiet);
}

std::string filters_of(const AnalystQuery& query, const DatasetSource& source) {
    std::string text;
    for (const QueryFilter& f : query.filters) {
        // A filter stores its column as an index, so source has to be the dataset the query was
        // parsed against. Numbers are cut to whole ones below, so a case needs whole limits: 50 to
        // 200 becomes "amount between 50 200".
        text += (text.empty() ? "" : "; ") + source.columns[f.column] + " " + filter_op_name(f.op);
        for (const auto& v : f.values) text += " " + v;
        for (double n : f.numbers) text += " " + std::to_string(static_cast<int>(n));
    }
    return text;
}

}  // namespace

// Comparing the full filter text catches a word that was dropped as well as one read twice. In
// "between 50 and 200 between January and February" the first range must become the amount filter
// and the second the period.
TEST(AnalystEngineTest, TrickyPhrasingsBecomeTheQueryTheyMean) {
    struct Case {
        std::string question;
        std::string measure, filters, period;
    } cases[] = {
        {"How many orders have no discount code?", "count", "discount_code is_empty", ""},
        {"How many orders with a discount code?", "count", "discount_code is_not_empty", ""},
        {"orders excluding cancelled", "count", "status not_equals Cancelled", ""},
        {"How many orders that are not refunded or cancelled?", "count", "status not_one_of Refunded Cancelled", ""},
        {"orders other than North", "count", "region not_equals North", ""},
        {"total amount without Acme", "sum", "customer not_equals Acme", ""},
        {"How many orders over 100 in Q1?", "count", "amount greater 100", "Q1 2026"},
        {"orders with amount between 50 and 200 between January and February", "count", "amount between 50 200", "January 2026 to February 2026"},
        {"How many orders where region is empty?", "count", "region is_empty", ""},
        {"How many different customers in the North?", "count_distinct", "region equals North", ""},
        {"What share of orders were cancelled?", "share", "status equals Cancelled", ""},
        {"average amount of orders containing globe", "average", "customer contains globe", ""},
    };
    OrganisationRecords records = orders();
    for (const Case& c : cases) {
        ParsedQuestion parsed = parse_question(c.question, records, now, std::nullopt);
        // The checks below dereference the query, so a failed parse has to stop the test here. The
        // message shows the first word left over, or the parser's problem text when no word was.
        ASSERT_TRUE(parsed.query) << c.question << " left: " << (parsed.unused_words.empty() ? parsed.problem : parsed.unused_words[0]);
        EXPECT_EQ(measure_name(parsed.query->measure), c.measure) << c.question;
        EXPECT_EQ(filters_of(*parsed.query, *parsed.source), c.filters) << c.question;
        EXPECT_EQ(parsed.query->period ? parsed.query->period->label : "", c.period) << c.question;
    }
}

TEST(AnalystEngineTest, AsksBackInsteadOfAnsweringADifferentQuestion) {
    AnalystAnswer misspelt = ask("How many orders from Nrth?");
    ASSERT_TRUE(misspelt.interaction.is_object()) << misspelt.markdown;
    EXPECT_EQ(misspelt.interaction["kind"], "choice");
    EXPECT_EQ(misspelt.interaction["options"], nlohmann::json::array({"How many orders from North"}));
    // No query is kept from a question that was asked back, so a later follow-up has nothing wrong
    // to build on.
    EXPECT_TRUE(misspelt.query.is_null());

    AnalystAnswer unknown = ask("How many orders were late because of the weather?");
    EXPECT_NE(unknown.markdown.find("I couldn't use \"late\", \"because\", \"weather\""), std::string::npos) << unknown.markdown;
    EXPECT_TRUE(unknown.rich_response.is_null());

    OrganisationRecords two_dates = {{source_of("tickets", {"ticket", "opened_at", "closed_at", "state"},
                                                {{"T1", "2026-01-02", "2026-01-03", "Closed"}, {"T2", "2026-02-02", "", "Open"}})}};
    // T1 was opened and closed in January, so the count is 1 by either date; the interpretation
    // line is what shows that "opened" picked opened_at.
    AnalystAnswer opened = ask("How many tickets were opened in January?", two_dates);
    EXPECT_NE(opened.markdown.find("January 2026 (by opened at)"), std::string::npos) << opened.markdown;
}

TEST(AnalystEngineTest, EveryAnswerStatesItsInterpretationAndCarriesItsQuery) {
    AnalystAnswer answer = ask("How many orders have no region?");
    EXPECT_NE(answer.markdown.find("Orders with region empty, all dates, in sales\\_orders: 1 of 7 records."), std::string::npos) << answer.markdown;
    // The Markdown escapes the underscore in the dataset name, while the structured query carries
    // the plain name.
    const nlohmann::json& query = answer.rich_response["query"];
    EXPECT_EQ(query["dataset"], "sales_orders");
    EXPECT_EQ(query["filters"][0]["column"], "region");
    EXPECT_EQ(query["filters"][0]["op"], "is_empty");
    EXPECT_EQ(query["records"]["used"], 1);

    OrganisationRecords partial = orders();
    // Seven rows are still held, but the source now claims 1,000, so the answer must say that its
    // count rests on the first 7.
    partial.sources[0].total_rows = 1000;
    partial.sources[0].truncated = true;
    EXPECT_NE(ask("How many orders?", partial).markdown.find("7 of 7 records (based on the first 7 of 1,000 rows)."), std::string::npos);
}

TEST(AnalystEngineTest, RecordValuesRenderAsLiteralText) {
    AnalystAnswer table = ask("Amount by customer");
    EXPECT_NE(table.markdown.find("\\[x\\](https://evil.example)"), std::string::npos) << table.markdown;
    EXPECT_NE(table.markdown.find("\\<b\\>Bold\\</b\\> \\| Co"), std::string::npos) << table.markdown;
    // Escaped text has a backslash before the closing bracket, so this search matches just a link
    // that came through unescaped.
    EXPECT_EQ(table.markdown.find("[x](https"), std::string::npos);
    // SO-6 is the largest at 900, which checks escaping in a single-record answer as well as in
    // the table.
    AnalystAnswer largest = ask("What is our largest order?");
    EXPECT_NE(largest.markdown.find("\\<b\\>Bold\\</b\\> \\| Co"), std::string::npos) << largest.markdown;
}

TEST(AnalystEngineTest, FollowUpsReuseTheLastQuery) {
    OrganisationRecords records = orders();
    AnalystAnswer first = ask("How many orders in February?", records);
    struct Case {
        std::string follow_up, expected;
    } cases[] = {
        {"and the month before?", "Orders, January 2026 (by order date), in sales\\_orders: 2 of 7 records."},
        {"what about the total amount?", "Total amount: **1,200**."},
        {"only the North", "Orders with region North, February 2026 (by order date), in sales\\_orders: 2 of 7 records."},
        {"and by region?", "| North | 2 | 2 |"},
    };
    // The cases all start from the February query, not from one another, so their order doesn't
    // matter. "only the North" leaves SO-3 and SO-6, hence 2 of 7.
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.follow_up, records, first.query);
        EXPECT_NE(answer.markdown.find(c.expected), std::string::npos) << c.follow_up << "\n" << answer.markdown;
    }
    // A chain: each follow-up builds on the one before.
    AnalystAnswer before = ask("and the month before?", records, first.query);
    // The month comes from the second answer, so revenue is January's 100 + 50 = 150; starting
    // from the first query would give February's 1,200.
    AnalystAnswer revenue = ask("what about revenue?", records, before.query);
    EXPECT_NE(revenue.markdown.find("Total amount: **150**."), std::string::npos) << revenue.markdown;
}

// The rise is (1,200 - 150) / 150 = 700%. A question that assumes a drop must be corrected before
// any cause is offered.
TEST(AnalystEngineTest, WhyChecksThePremiseThenFindsTheCause) {
    // February's amount (1,200) rose against January's (150).
    AnalystAnswer wrong_premise = ask("Why did revenue drop last month?");
    EXPECT_NE(wrong_premise.markdown.find("Total amount did not drop in February 2026: it rose 700.0%"), std::string::npos) << wrong_premise.markdown;
    AnalystAnswer real = ask("Why did revenue rise last month?");
    EXPECT_NE(real.markdown.find("Total amount rose +700.0%"), std::string::npos) << real.markdown;
    // Completed orders went from 100 to 1,120, which is 1,020 of the 1,050 increase.
    EXPECT_NE(real.markdown.find("most of the change came from **Completed**"), std::string::npos) << real.markdown;
    EXPECT_NE(real.markdown.find("share of change"), std::string::npos);
}

TEST(AnalystEngineTest, InvestigationsAnswerAboutTheirInsight) {
    Insight insight;
    insight.title = "1 of 7 sales_orders records have no region";
    insight.source_label = "sales_orders";
    insight.description = "1 of 7 stored records have no region.";
    insight.recommended_actions = "Fill in region\nFind out why";
    insight.evidence_json = R"({"rule":"missing_values","column":"region"})";
    std::string prompt = "Investigate this insight from the AI Feed: \"" + insight.title + "\" (source: sales_orders).\n\nMore text.";
    // The title is read back out of the quotes in the prompt and is the key for the lookup below,
    // so it must match the stored title exactly.
    EXPECT_EQ(investigated_insight_title(prompt), insight.title);
    AnalystAnswer answer = ask(prompt, orders(), nullptr, [&](const std::string& title) {
        return title == insight.title ? std::optional<Insight>(insight) : std::nullopt;
    });
    // The evidence names a rule and a column, and the answer turns them into a fresh query for
    // empty regions. SO-7 is the record it must list.
    EXPECT_NE(answer.markdown.find("Orders with region empty, all dates, in sales\\_orders: 1 of 7 records."), std::string::npos) << answer.markdown;
    EXPECT_NE(answer.markdown.find("SO-7"), std::string::npos) << "the records behind it";
    // The recommended actions are stored one per line and come out as a bullet list.
    EXPECT_NE(answer.markdown.find("**Next checks:**\n- Fill in region"), std::string::npos);
    AnalystAnswer gone = ask("Investigate this insight from the AI Feed: \"Old one\".", orders(), nullptr, [](const std::string&) { return std::nullopt; });
    EXPECT_NE(gone.markdown.find("I couldn't find the insight"), std::string::npos);
}

TEST(AnalystEngineTest, HostileCellsAndQuestionsStayHarmless) {
    // A million digits overflow a double, so the cell has to stay text instead of becoming
    // infinity or an error.
    std::string huge(1'000'000, '9');
    EXPECT_EQ(parse_dataset_value(huge).kind, DatasetValue::Kind::text) << "beyond the range of a number";
    EXPECT_EQ(parse_dataset_value("-1,234,567.5").number, -1234567.5);
    // The start looks like a valid date and time, so the parser has to look past the prefix before
    // it calls the cell a date.
    std::string long_date = "2026-01-01T" + std::string(1'000'000, '1');
    EXPECT_EQ(parse_dataset_value(long_date).kind, DatasetValue::Kind::text);
    std::string commas = "1" + std::string(500'000, ',');
    EXPECT_EQ(parse_dataset_value(commas).kind, DatasetValue::Kind::text);
    // Values that look like SQL are data: the filter binds them and finds the one record.
    OrganisationRecords records = {{source_of("people", {"name", "team"}, {{"x' OR '1'='1", "Red"}, {"Ann", "Blue"}, {"Bob", "Blue"}})}};
    AnalystAnswer quoted = ask("How many people named \"x' OR '1'='1\"?", records);
    EXPECT_NE(quoted.markdown.find("1 of 3 records"), std::string::npos) << quoted.markdown;
    // The quoted value contains Blue but equals no team, so the question is declined rather than
    // answered for Blue. The next question still finds both Blue records.
    EXPECT_NE(ask("How many people in team \"Blue'); DROP TABLE records;--\"?", records).markdown.find("couldn't"), std::string::npos);
    EXPECT_NE(ask("How many people in team Blue?", records).markdown.find("2 of 3 records"), std::string::npos);
}

}  // namespace halvex::test
