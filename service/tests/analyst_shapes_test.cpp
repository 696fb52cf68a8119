/*
 * Checks that plain questions turn into the right query, the right figure and the right evidence
 * text. Small in-memory tables are wrapped as organisation records and passed either to the parser
 * alone, where the resulting query is compared as a short text, or through the whole analyst,
 * where the markdown answer is searched for expected fragments. Most expected figures are worked
 * out again from the same raw rows by small helpers, while others are written out by hand, so a
 * change to a fixture row must be followed through both. Questions that cannot be settled must
 * come back with options or with a null query. Conversations are played by feeding the query and
 * dataset of one answer into the next question.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "agent/chat/analyst.h"
#include "agent/answers/data_itself_answers.h"
#include "agent/understanding/date_period.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/units.h"
#include "core/figure_format.h"
#include "datasets/dataset_value.h"
#include "datasets/dataset_table.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

// The header gives the cell order for each row below, because a column's position here is used
// directly as an index into the rows.
const std::vector<std::string> order_columns = {"order_id", "order_date", "customer", "region", "amount", "weight_kg", "status"};
// Several tests state facts of these rows by hand: 11 orders, SO-8 as the largest in the North,
// Hooli's 940 in total. SO-10 has no weight, which exercises the handling of empty cells. Changing
// or adding a row means checking those literals too.
const std::vector<std::vector<std::string>> order_rows = {
    {"SO-1", "2025-03-05", "Acme", "North", "120", "2", "Completed"},      {"SO-2", "2025-03-20", "Globex", "South", "80", "1.5", "Completed"},
    {"SO-3", "2025-06-11", "Initech", "West", "300", "6", "Refunded"},     {"SO-4", "2026-01-15", "Acme", "North", "100", "2.5", "Completed"},
    {"SO-5", "2026-01-20", "Globex", "South", "50", "1", "Cancelled"},     {"SO-6", "2026-02-01", "Acme", "North", "200", "4", "Completed"},
    {"SO-7", "2026-02-14", "Initech", "South", "80", "2", "Refunded"},     {"SO-8", "2026-02-25", "Hooli", "North", "900", "10", "Completed"},
    {"SO-9", "2026-03-01", "Globex", "South", "300", "5", "Completed"},    {"SO-10", "2026-03-04", "Hooli", "West", "40", "", "Completed"},
    {"SO-11", "2026-03-08", "Umbrella", "North", "60", "1", "Completed"},
};

// Builds a new value on each call, so a test can add columns or whole sources to its own copy
// without affecting the others.
OrganisationRecords orders() { return {{source_of("sales_orders", order_columns, order_rows)}}; }

// Position of a column in the orders header. A name that is not in the header gives 7, one past
// the last cell, so callers must pass the exact stored name, such as "weight_kg" and not "weight
// kg".
std::size_t column(const std::string& name) {
    return static_cast<std::size_t>(std::find(order_columns.begin(), order_columns.end(), name) - order_columns.begin());
}

// The fixture's rows, for computing the expected figures independently of the engine.
struct Rows {
    // Starts as a full copy of the fixture, so a default Rows means all orders and narrowing one
    // never changes the shared rows.
    std::vector<std::vector<std::string>> rows = order_rows;

    // Base of the other filters. It returns a new Rows and leaves this one as it was, so filters
    // can be chained.
    Rows where(const std::function<bool(const std::vector<std::string>&)>& keep) const {
        Rows kept;
        // A new Rows begins with all the orders, so it must be emptied before the kept ones are
        // copied in.
        kept.rows.clear();
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept.rows), keep);
        return kept;
    }
    // Exact match on the raw text of the cell, including case.
    Rows with(const std::string& name, const std::string& value) const {
        return where([&](const auto& row) { return row[column(name)] == value; });
    }
    // Compares the start of the ISO date, so the length of the prefix sets the span: "2026-02" is
    // one month, while "2026-0" takes January to September 2026, which here is the eight orders of
    // the first quarter.
    Rows dated(const std::string& prefix) const {
        return where([&](const auto& row) { return row[column("order_date")].rfind(prefix, 0) == 0; });
    }
    // Empty cells are skipped because std::stod throws on them. For weight_kg that leaves out
    // SO-10 and gives 35 over ten filled cells, while amount gives 2230 over all eleven.
    double sum(const std::string& name) const {
        double total = 0;
        for (const auto& row : rows)
            if (!row[column(name)].empty()) total += std::stod(row[column(name)]);
        return total;
    }
    // Returned as a double so that averages keep their fraction: 11 orders over 5 months is 2.2,
    // where whole-number division would give 2.
    double count() const { return static_cast<double>(rows.size()); }
    // Counts different values, cut to the first characters when a prefix length is given. With
    // order_date and 7 the dates shrink to year and month, so 2025-03-05 and 2025-03-20 count once
    // and the fixture has 5 months. The default length keeps the whole value.
    std::size_t distinct(const std::string& name, std::size_t prefix = std::string::npos) const {
        std::set<std::string> values;
        for (const auto& row : rows) values.insert(row[column(name)].substr(0, prefix));
        return values.size();
    }
    // The percentile by linear interpolation between closest ranks, as spreadsheets compute PERCENTILE.INC.
    double percentile(const std::string& name, double p) const {
        std::vector<double> values;
        for (const auto& row : rows)
            if (!row[column(name)].empty()) values.push_back(std::stod(row[column(name)]));
        std::sort(values.begin(), values.end());
        // The rank counts from zero across the gaps between values. February's weights sort to 2,
        // 4, 10, so p95 gives rank 2 * 95 / 100 = 1.9 and the result is 4 + 0.9 * 6 = 9.4. At
        // least one filled cell is needed, since the rank is taken from the size minus one.
        double rank = (values.size() - 1) * p / 100;
        std::size_t low = static_cast<std::size_t>(std::floor(rank)), high = static_cast<std::size_t>(std::ceil(rank));
        // When the rank is a whole number, low and high are the same and the second term is zero.
        // The median of the 11 amounts is at rank 5, which is exactly 100.
        return values[low] + (rank - low) * (values[high] - values[low]);
    }
};

// Runs one question through the whole analyst at the fixed time above, so "this month" means March
// 2026 in these tests. A null previous query and an empty dataset name stand for a question with
// no conversation before it. The result is dereferenced directly, so the run must yield an answer,
// even if that answer is only a question back.
AnalystAnswer ask(const std::string& question, const nlohmann::json& previous = nullptr, const OrganisationRecords& records = orders(),
                  const std::string& conversation_dataset = "") {
    // The records are captured by value, so the callback owns its copy. The other two callbacks
    // return null JSON, which leaves the records as the only data the workspace supplies.
    AnalystWorkspace workspace{.records = [records] { return records; },
                               .workspace_context = [] { return nlohmann::json(); },
                               .usage = [] { return nlohmann::json(); }};
    SilentObserver quiet;
    return *run_analyst({question, now, false, 6, "", previous, conversation_dataset}, workspace, quiet);
}

// Writes a parsed query as one line so that a whole shape can be compared as a string. Optional
// parts appear only when set and in a fixed order, so an unexpected group, limit or period makes
// the comparison fail just as a missing one does.
std::string shape_of(const AnalystQuery& query, const DatasetSource& source) {
    // Query columns are positions in the source, so they are turned back into stored names. A dash
    // means no column, as in "count(-)" for counting records.
    auto name = [&source](const std::optional<std::size_t>& c) { return c ? source.columns[*c] : std::string("-"); };
    std::string text = measure_name(query.measure) + "(" + name(query.measure_column) + ")";
    if (query.measure == Measure::percentile) text += " p" + grouped_number(query.percentile);
    // A divisor is either a span of time or a measure. With a grain it prints as "per month",
    // otherwise as a measure with its column, as in "per sum(weight_kg)".
    if (query.per)
        text += " per " + (query.per->grain != TimeGrain::none ? grain_name(query.per->grain) : measure_name(query.per->measure) + "(" + name(query.per->column) + ")");
    if (query.group_column) text += " by " + name(query.group_column);
    if (query.grain != TimeGrain::none) text += " by " + grain_name(query.grain);
    if (query.within_column) text += " within " + name(query.within_column);
    // A limit of zero means no limit and prints nothing.
    if (query.limit) text += " limit " + std::to_string(query.limit);
    if (query.year_over_year) text += " yoy";
    if (query.period) text += " in " + query.period->label;
    if (query.compare_period) text += " vs " + query.compare_period->label;
    return text;
}

}  // namespace

// Covers parsing alone, with no figure computed, so a failure here points to how the words were
// read and not to the arithmetic.
TEST(AnalystShapesTest, QuestionsBecomeTheShapeTheyAskFor) {
    // Near-identical wordings are listed because they must part ways. "average orders per month"
    // divides a count by months, while "average amount per customer" is an average grouped by
    // customer. Wordings such as "in each region" and "for each region" must meet in the same
    // "within region" shape, where the limit counts per region and not overall.
    struct Case {
        std::string question, shape;
    } cases[] = {
        {"revenue per order", "sum(amount) per count(-)"},
        {"What is the amount per kg?", "sum(amount) per sum(weight_kg)"},
        {"average orders per month", "count(-) per month"},
        {"average amount per customer", "average(amount) by customer"},
        {"How many orders do we get per month on average?", "count(-) per month"},
        {"average number of orders per customer", "count(-) per count_distinct(customer)"},
        {"revenue per order by region", "sum(amount) per count(-) by region"},
        {"total amount per region", "sum(amount) by region"},
        {"median order value", "percentile(amount) p50"},
        {"What is the 90th percentile of amount?", "percentile(amount) p90"},
        {"p95 amount in February", "percentile(amount) p95 in February 2026"},
        {"median amount by region", "percentile(amount) p50 by region"},
        {"revenue this month vs the same month last year", "sum(amount) yoy in March 2026 vs March 2025"},
        {"orders in Q1 compared with the same quarter a year ago", "count(-) yoy in Q1 2026 vs Q1 2025"},
        {"year over year growth of revenue by quarter", "sum(amount) by quarter yoy"},
        {"top 2 customers in each region", "count(-) by customer within region limit 2"},
        {"top 2 customers by amount in each region", "sum(amount) by customer within region limit 2"},
        {"for each region, the top 2 customers", "count(-) by customer within region limit 2"},
        {"Which day had the most orders?", "count(-) by day limit 1"},
        {"the 2 largest orders in each region", "largest_record(amount) within region limit 2"},
        {"How many orders are there in total", "count(-)"},
        {"How many weight kg in total?", "sum(weight_kg)"},
        {"top 2 customers in each region by amount", "sum(amount) by customer within region limit 2"},
        {"top 2 heaviest orders", "largest_record(weight_kg) limit 2"},
        {"the 2 heaviest orders in each region", "largest_record(weight_kg) within region limit 2"},
        {"compare the amount in North and South", "sum(amount) by region"},
        {"Globex vs Acme orders", "count(-) by customer"},
    };
    OrganisationRecords records = orders();
    for (const Case& c : cases) {
        ParsedQuestion parsed = parse_question(c.question, records, now, std::nullopt);
        // Stops the test if there is no query, because the next line dereferences it. The message
        // shows the clarifying question if there is one, else the first word left unused, else the
        // stated problem.
        ASSERT_TRUE(parsed.query) << c.question << " left: "
                                  << (parsed.clarification ? parsed.clarification->question
                                                           : parsed.unused_words.empty() ? parsed.problem : parsed.unused_words[0]);
        EXPECT_EQ(shape_of(*parsed.query, *parsed.source), c.shape) << c.question;
    }
}

// Runs the full path for each shape and looks for both the figure and the words that say what it
// was computed over.
TEST(AnalystShapesTest, EachShapeComputesItsFigureWithItsEvidence) {
    Rows all;
    // Expected figures are formatted with grouped_number because they are matched as text inside
    // the answer, where a difference in rounding or separators would count as a mismatch.
    auto text = [](double value) { return grouped_number(value); };
    // Some rows rest on facts of the fixture. Amount per kg is 2230 / 35, with SO-10's amount
    // counted although it has no weight. Acme's total of 420 can stand for the North, and Globex's
    // 430 for the South, only because each customer orders in a single region. 2025-Q2 shows
    // dashes because there are no orders in the second quarter of 2024.
    struct Case {
        std::string question;
        std::vector<std::string> expected;  // each must appear in the answer
    } cases[] = {
        {"revenue per order", {"Total amount per order: **" + text(all.sum("amount") / all.count()) + "**",
                               text(all.sum("amount")) + " over 11 orders", "Orders, all dates, in sales\\_orders"}},
        {"What is the amount per kg?", {"**" + text(all.sum("amount") / all.sum("weight_kg")) + "**", "over " + text(all.sum("weight_kg")) + " weight kg"}},
        {"average orders per month", {"**" + text(all.count() / all.distinct("order_date", 7)) + "**",
                                      "11 over " + std::to_string(all.distinct("order_date", 7)) + " months with records"}},
        {"average number of orders per customer", {"**" + text(all.count() / all.distinct("customer")) + "**",
                                                   "over " + std::to_string(all.distinct("customer")) + " different customer values"}},
        {"median order value", {"Median amount: **" + text(all.percentile("amount", 50)) + "**"}},
        {"What is the 90th percentile of amount?", {"90th percentile of amount: **" + text(all.percentile("amount", 90)) + "**"}},
        {"p95 weight kg in February", {"95th percentile of weight kg: **" + text(all.dated("2026-02").percentile("weight_kg", 95)) + "**",
                                    "February 2026 (by order date)"}},
        {"median amount by region", {"| North | " + text(all.with("region", "North").percentile("amount", 50)) + " | 5 |",
                                     "| South | " + text(all.with("region", "South").percentile("amount", 50)) + " | 4 |"}},
        {"revenue this month vs the same month last year",
         {"Total amount: **" + text(all.dated("2026-03").sum("amount")) + "**",
          "Compared with March 2025: " + text(all.dated("2026-03").sum("amount")) + " vs " + text(all.dated("2025-03").sum("amount"))}},
        {"year over year growth of revenue by quarter",
         {"| 2026-Q1 | " + text(all.dated("2026-0").sum("amount")) + " | 8 | " + text(all.dated("2025-03").sum("amount")) + " | " +
              percent_change(all.dated("2026-0").sum("amount"), all.dated("2025-03").sum("amount")) + " |",
          "| 2025-Q2 | " + text(all.dated("2025-06").sum("amount")) + " | 1 | - | - |"}},
        {"top 2 customers by amount in each region",
         {"| North | Hooli | 900 | 1 |", "| North | Acme | " + text(all.with("customer", "Acme").sum("amount")) + " | 3 |",
          "| South | Globex | " + text(all.with("customer", "Globex").sum("amount")) + " | 3 |", "| West | Initech | 300 | 1 |"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question);
        // Each fragment is searched for on its own, so text may be added around it, but its own
        // wording, escapes and table bars must match exactly.
        for (const std::string& expected : c.expected) EXPECT_NE(answer.markdown.find(expected), std::string::npos) << c.question << "\n" << answer.markdown;
        EXPECT_TRUE(answer.query.is_object()) << c.question << ": the structured result carries the query";
    }
    // The largest records of each region, region by region, each region's in rank order.
    AnalystAnswer records = ask("the 2 largest orders in each region");
    // North gives 900 and 200, South 300 and 80, West 300 and 40. SO-2 and SO-7 both have 80 in
    // the South, so this list also fixes that the tie goes to the one that comes first in the
    // rows.
    std::vector<std::string> expected_order = {"| SO-8 |", "| SO-6 |", "| SO-9 |", "| SO-2 |", "| SO-3 |", "| SO-10 |"};
    std::size_t previous = 0;
    for (const std::string& row : expected_order) {
        std::size_t at = records.markdown.find(row);
        // Must stop here when a row is missing: npos is the largest possible position and would
        // pass the order check below.
        ASSERT_NE(at, std::string::npos) << row << "\n" << records.markdown;
        EXPECT_GT(at, previous) << row;
        previous = at;
    }
    // The bars around the id matter, because a bare "SO-1" would also be found inside "SO-10" and
    // "SO-11".
    EXPECT_EQ(records.markdown.find("| SO-1 |"), std::string::npos) << "North's third largest is left out";
    // The ranking within regions keeps only the top two of each: Umbrella (60) is third in the North.
    EXPECT_EQ(ask("top 2 customers by amount in each region").markdown.find("Umbrella"), std::string::npos);
}

// Two questions in one sentence must give two numbered parts, with the groups or the period
// carried from one part to the other where the sentence shares them.
TEST(AnalystShapesTest, CompoundQuestionsAnswerBothPartsEachWithItsEvidence) {
    Rows all;
    auto text = [](double value) { return grouped_number(value); };
    // The top 2 customers by amount are Hooli (940) and Globex (430, Acme 420 third); their average orders follow them.
    AnalystAnswer top = ask("top 2 customers by amount and their average amount");
    // The second part is an average over the customers picked by the first. The divisors are their
    // order counts: Hooli 940 / 2 = 470 and Globex 430 / 3, about 143.33.
    for (const std::string& expected : std::vector<std::string>{"**1.** Highest: **Hooli**", "| Hooli | " + text(all.with("customer", "Hooli").sum("amount") / 2) + " | 2 |",
                                        "| Globex | " + text(all.with("customer", "Globex").sum("amount") / 3) + " | 3 |", "Orders with customer Hooli or Globex"})
        EXPECT_NE(top.markdown.find(expected), std::string::npos) << expected << "\n" << top.markdown;
    EXPECT_EQ(top.markdown.find("| Acme |"), std::string::npos) << "only the first part's groups";

    AnalystAnswer march = ask("how many orders were placed in February and what was the average amount");
    // February is named only in the first half of the question, yet the average must use it too:
    // 1180 over 3 orders, about 393.33, and not 2230 over all 11. Each part also carries its own
    // evidence line.
    Rows february = all.dated("2026-02");
    for (const std::string& expected : std::vector<std::string>{"**1.** **" + text(february.count()) + " orders**", "**2.** Average amount: **" + text(february.sum("amount") / february.count()) + "**",
                                        "Orders, February 2026 (by order date), in sales\\_orders: 3 of 11 records.",
                                        "Orders, February 2026 (by order date), in sales\\_orders: average amount over 3 of 11 records."})
        EXPECT_NE(march.markdown.find(expected), std::string::npos) << expected << "\n" << march.markdown;

    AnalystAnswer tail = ask("total amount and total weight kg in March");
    // Here the month stands at the end and must reach back to the first part. The amount is 300 +
    // 40 + 60 = 400 and the weight 5 + 1 = 6, with SO-10's empty weight left out. Without the
    // month the amount would be 2230.
    for (const std::string& expected : std::vector<std::string>{"Total amount: **" + text(all.dated("2026-03").sum("amount")) + "**",
                                        "Total weight kg: **" + text(all.dated("2026-03").sum("weight_kg")) + "**"})
        EXPECT_NE(tail.markdown.find(expected), std::string::npos) << expected << "\n" << tail.markdown;
    // Checked before the size, since reading a missing key this way yields null, which is not an
    // array.
    ASSERT_TRUE(tail.rich_response["parts"].is_array());
    EXPECT_EQ(tail.rich_response["parts"].size(), 2u);

    // Values joined by "and" are one condition, not two questions.
    AnalystAnswer values = ask("How many orders in North and South?");
    // "**1.**" is the mark of a numbered part, so its absence shows the question was answered as
    // one.
    EXPECT_EQ(values.markdown.find("**1.**"), std::string::npos) << values.markdown;
}

TEST(AnalystShapesTest, SuperlativePairsAndCountedRankingsAnswerWithTheirRows) {
    // North's orders: SO-1 120, SO-4 100, SO-6 200, SO-8 900, SO-11 60.
    AnalystAnswer pair = ask("What are the smallest and the largest orders in the North?");
    // One sentence with two superlatives becomes two rankings over the same condition. "orders"
    // names no measure, so both rank by amount, and both evidence lines must keep the North filter
    // with its 5 of 11 records.
    for (const std::string& expected : std::vector<std::string>{"**1.** Smallest orders by amount: **order\\_id SO-11** with **60**",
                                                                "**2.** Largest orders by amount: **order\\_id SO-8** with **900**",
                                                                "Orders with region North, all dates, in sales\\_orders: smallest orders by amount over 5 of 11 records.",
                                                                "Orders with region North, all dates, in sales\\_orders: largest orders by amount over 5 of 11 records."})
        EXPECT_NE(pair.markdown.find(expected), std::string::npos) << expected << "\n" << pair.markdown;

    // The 2 heaviest of each region: North SO-8 (10) and SO-6 (4); SO-4 (2.5) is North's third.
    AnalystAnswer heaviest = ask("the 2 heaviest orders in each region");
    // Matches the whole row to show that a record is given with all seven of its columns in stored
    // order, not just the ranked weight.
    EXPECT_NE(heaviest.markdown.find("| SO-8 | 2026-02-25 | Hooli | North | 900 | 10 | Completed |"), std::string::npos) << heaviest.markdown;
    EXPECT_NE(heaviest.markdown.find("| SO-6 |"), std::string::npos) << heaviest.markdown;
    EXPECT_EQ(heaviest.markdown.find("| SO-4 |"), std::string::npos) << heaviest.markdown;
}

TEST(AnalystShapesTest, ComparedValuesAndCountedEventsKeepTheirConditions) {
    // Two columns invite confusion with words in the questions: billing_cycle holds the value
    // "Monthly", and cancelled_on is empty for the two subscriptions that still run.
    const std::vector<std::string> columns = {"client", "country", "billing_cycle", "monthly_fee", "started_on", "cancelled_on"};
    OrganisationRecords records{{source_of("plan_subscriptions", columns,
                                           {{"Acme", "France", "Monthly", "100", "2025-01-10", "2025-06-01"},
                                            {"Globex", "France", "Annual", "300", "2025-02-10", ""},
                                            {"Initech", "France", "Monthly", "200", "2025-03-10", "2025-09-01"},
                                            {"Hooli", "Spain", "Annual", "50", "2025-04-10", "2025-10-01"},
                                            {"Umbrella", "Spain", "Monthly", "80", "2025-05-10", ""}})}};
    // The expected rows tell the right reading from a near miss. If "monthly" were taken as a
    // billing cycle, Globex, billed annually, would drop out and France's top client would be
    // Initech with 200. If "cancelled last" used started_on, the answer would be Umbrella and not
    // Hooli.
    struct Case {
        std::string question;
        std::vector<std::string> expected;  // each must appear in the answer
    } cases[] = {
        // "monthly fee" is the column, not the billing cycle Monthly
        {"top 1 client in each country by monthly fee",
         {"| France | Globex | 300 | 1 |", "| Spain | Umbrella | 80 | 1 |", "Subscriptions, all dates, in plan\\_subscriptions"}},
        // cancellations are the subscriptions whose cancellation date is filled in
        {"number of cancellations per country", {"| France | 2 | 2 |", "| Spain | 1 | 1 |", "Subscriptions with cancelled on filled in"}},
        {"how many cancellations were there?", {"**3 subscriptions**"}},
        // two values of one column compared side by side, each with its own figure
        {"compare the monthly fee of France and Spain", {"| France | 600 | 3 |", "| Spain | 130 | 2 |", "country France or Spain, all dates"}},
        // the last record by the date of the event the verb names
        {"Who cancelled last?", {"Most recent subscriptions: **client Hooli** on 2025-10-01"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question, nullptr, records);
        for (const std::string& expected : c.expected) EXPECT_NE(answer.markdown.find(expected), std::string::npos) << c.question << "\n" << answer.markdown;
    }
}

// When a question fits two readings, the analyst must offer both as options and run neither. Each
// option must then work as a question of its own.
TEST(AnalystShapesTest, AmbiguousShapesAreAskedBack) {
    OrganisationRecords records = orders();
    // A second column measured in kg makes "per kg" ambiguous. Column names, column kinds and the
    // cells of each row go by position, so all three must grow together.
    records.sources[0].columns.push_back("volume_kg");
    records.sources[0].column_kinds.push_back(DatasetValue::Kind::number);
    for (auto& row : records.sources[0].rows) row.push_back(parse_dataset_value("3"));
    struct Case {
        std::string question;
        std::vector<std::string> options;
    } cases[] = {
        {"orders per customer", {"orders by customer", "average orders per customer"}},
        {"amount per kg", {"amount per weight kg", "amount per volume kg"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question, nullptr, records);
        // Guards the lookup below: indexing by key needs an object, and would quietly turn a null
        // value into one.
        ASSERT_TRUE(answer.interaction.is_object()) << c.question << "\n" << answer.markdown;
        EXPECT_EQ(answer.interaction["options"], nlohmann::json(c.options)) << c.question;
        EXPECT_TRUE(answer.query.is_null()) << c.question;
        // Sends each offered option back as a new question against the same records, so choosing
        // one can never lead to another question back.
        for (const std::string& option : c.options) EXPECT_TRUE(ask(option, nullptr, records).query.is_object()) << option;
    }
    // A ratio of a highest value, or ranks within the ranked column itself, are refused, not guessed.
    EXPECT_TRUE(ask("highest amount per kg").query.is_null());
    EXPECT_TRUE(ask("how many orders per order").query.is_null()) << "records per record is always one";
    // The accepted year over year questions name a period or group by a span of time. This one has
    // neither, so there are no two years to set side by side.
    EXPECT_TRUE(ask("amount by region year over year").query.is_null());
}

// Queries are kept as JSON between questions, so reading must restore what was written, accept
// objects that lack the newer keys, and refuse values that make no sense.
TEST(AnalystShapesTest, NewShapesRoundTripAndOldQueriesStillRead) {
    OrganisationRecords records = orders();
    for (const char* question : {"average orders per month", "90th percentile of amount", "top 2 customers in each region",
                                 "revenue this month vs the same month last year", "year over year revenue by quarter", "amount per kg",
                                 "average weight in grams", "amount per tonne"}) {
        ParsedQuestion parsed = parse_question(question, records, now, std::nullopt);
        ASSERT_TRUE(parsed.query) << question;
        nlohmann::json kept = query_to_json(*parsed.query, *parsed.source);
        auto read = query_from_json(kept, records);
        ASSERT_TRUE(read) << question;
        // Compares the JSON written before and after reading, so a field that is written but not
        // read back shows up as a difference.
        EXPECT_EQ(query_to_json(*read, *parsed.source), kept) << question;
    }
    // Has no keys for the divisor, the inner ranking, year over year, the percentile or the scale.
    // Absent keys must read as not set.
    nlohmann::json old = {{"dataset", "sales_orders"}, {"measure", "sum"},  {"measureColumn", "amount"}, {"filters", nlohmann::json::array()},
                          {"dateColumn", nullptr},      {"period", nullptr}, {"groupBy", "region"},     {"grain", "none"}};
    auto read = query_from_json(old, records);
    ASSERT_TRUE(read) << "a query kept before ratios and percentiles";
    EXPECT_FALSE(read->per);
    EXPECT_FALSE(read->within_column);
    EXPECT_FALSE(read->year_over_year);
    // Each refusal below starts from a copy of the accepted query and changes a single key, so the
    // refusal can only come from that key.
    nlohmann::json broken = old;
    broken["per"] = {{"measure", "sum"}, {"column", "gone"}, {"grain", "none"}};
    EXPECT_FALSE(query_from_json(broken, records)) << "a divisor whose column is gone";
    broken["per"] = {{"measure", "maximum"}, {"column", nullptr}};
    EXPECT_FALSE(query_from_json(broken, records)) << "only counts, totals and distinct counts divide";
    nlohmann::json odd = old;
    // Two kinds of bad percentile: text where a number belongs, and then a number outside 0 to
    // 100. Both must give no query.
    odd["percentile"] = "ninety";
    EXPECT_FALSE(query_from_json(odd, records));
    odd["percentile"] = 250;
    EXPECT_FALSE(query_from_json(odd, records));
    nlohmann::json unscaled = old;
    unscaled["scale"] = 0;
    EXPECT_FALSE(query_from_json(unscaled, records)) << "a unit conversion by nothing";
}

TEST(AnalystShapesTest, PercentilesInterpolateBetweenRanks) {
    // The values are listed in ascending order. For 10 to 50 at 90 the rank is 4 * 0.9 = 3.6,
    // giving 40 + 0.6 * 10 = 46. The others cover a single value, both ends of the range, and an
    // empty list, which gives 0.
    struct Case {
        std::vector<double> values;
        double percentile, expected;
    } cases[] = {
        {{1, 2, 3, 4}, 50, 2.5}, {{1, 2, 3}, 50, 2}, {{10, 20, 30, 40, 50}, 90, 46}, {{7}, 95, 7}, {{1, 9}, 0, 1}, {{1, 9}, 100, 9}, {{}, 50, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(interpolated_percentile(c.values, c.percentile), c.expected) << c.percentile;
    // A figure halfway between two decimals (64.475) is written as its exact weighting rounds, not
    // pushed up by the rounding of a fraction of the difference.
    EXPECT_EQ(grouped_number(interpolated_percentile({64.4, 64.7}, 25)), grouped_number((64.4 * 75 + 64.7 * 25) / 100));
}

namespace {

// The unit of each measure stands at the end of its column name, and the questions below ask in
// the same or in other units.
const std::vector<std::string> trip_columns = {"trip_id", "trip_date", "driver", "distance_km", "duration_minutes", "cargo_weight_kg",
                                               "fuel_litres", "fuel_cost_eur", "crate_length_cm"};
const std::vector<std::vector<std::string>> trip_rows = {
    {"T1", "2026-01-05", "Ana", "100", "60", "2000", "8", "12.5", "40"},   {"T2", "2026-01-20", "Ben", "250", "180", "12000", "21", "31", "120"},
    {"T3", "2026-02-03", "Ana", "400", "300", "600", "35", "52.5", "75"},  {"T4", "2026-02-10", "Ben", "50", "50", "15000", "6", "7.25", "90"},
};

OrganisationRecords trips() { return {{source_of("fleet_trips", trip_columns, trip_rows)}}; }

// Sums a column of the raw trips for the expected figures. Every cell read must hold a number,
// because std::stod throws on an empty one. The name must be one of the header's.
double trip_total(const std::string& name) {
    std::size_t at = static_cast<std::size_t>(std::find(trip_columns.begin(), trip_columns.end(), name) - trip_columns.begin());
    double total = 0;
    for (const auto& row : trip_rows) total += std::stod(row[at]);
    return total;
}

}  // namespace

TEST(AnalystShapesTest, UnitsConvertAndNameTheColumnsMeasuredInThem) {
    // Adds the bold marks, so the match is on the headline figure and not on the same number
    // elsewhere in the answer.
    auto text = [](double value) { return "**" + grouped_number(value) + "**"; };
    double trips_count = static_cast<double>(trip_rows.size());
    // Figures are converted after they are computed, while limits are converted before comparing.
    // 590 minutes over 4 trips and then 60 gives about 2.46 hours, but "over 10 tonnes" becomes
    // 10,000 kg and finds 12000 and 15000. "within 60 minutes" includes the trip of exactly 60.
    // Ratios scale too: 70 litres over 800 km times 100 is 8.75, and 800 km over 590 minutes times
    // 60 is about 81.36 km/h.
    struct Case {
        std::string question;
        std::vector<std::string> expected;  // each must appear in the answer
    } cases[] = {
        {"average trip duration in hours", {text(trip_total("duration_minutes") / trips_count / 60), "÷ 60"}},
        {"average cargo weight in tonnes", {text(trip_total("cargo_weight_kg") / trips_count / 1000), "÷ 1,000"}},
        {"total distance in metres", {text(trip_total("distance_km") * 1000)}},
        {"how many trips over 10 tonnes?", {"**2 trips**", "cargo weight kg over 10,000"}},
        {"trips over 20 euros", {"**2 trips**", "fuel cost eur over 20"}},
        {"how many trips are longer than 200 km", {"**2 trips**", "distance km over 200"}},
        {"trips within 60 minutes", {"**2 trips**", "duration minutes at most 60"}},
        {"how many trips are between 50 and 100 cm long", {"**2 trips**", "crate length cm from 50 to 100"}},
        {"trips of 50 minutes", {"**1 trip**"}},
        {"fuel cost per tonne of cargo", {text(trip_total("fuel_cost_eur") / trip_total("cargo_weight_kg") * 1000)}},
        {"average fuel consumption in litres per 100 km", {text(trip_total("fuel_litres") / trip_total("distance_km") * 100)}},
        {"What's our average speed in km/h?", {text(trip_total("distance_km") / trip_total("duration_minutes") * 60)}},
        {"what is the distance range", {"**50 to 400**"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question, nullptr, trips());
        for (const std::string& expected : c.expected) EXPECT_NE(answer.markdown.find(expected), std::string::npos) << c.question << "\n" << answer.markdown;
    }
    // A unit the column cannot be given in is asked back with the columns that can, never dropped;
    // one no column is measured in, or another currency, is explained.
    AnalystAnswer kilos = ask("average distance in kg", nullptr, trips());
    ASSERT_TRUE(kilos.interaction.is_object()) << kilos.markdown;
    // One option keeps the column and corrects the unit, the other keeps the unit and moves to the
    // column measured in it.
    EXPECT_EQ(kilos.interaction["options"], nlohmann::json({"average distance in km", "average distance of cargo weight kg"}));
    // The only money column is in euros and there is no rate between currencies, so a question in
    // dollars must end without a query.
    for (const char* question : {"average distance in dollars", "trips over 5 dollars"}) EXPECT_TRUE(ask(question, nullptr, trips()).query.is_null()) << question;
}

TEST(AnalystShapesTest, UnitsConvertWithinWhatTheyMeasure) {
    // The factor is what a figure in the first unit is multiplied by to give the second: 120
    // minutes times 1/60 is 2 hours. No factor means the two cannot be converted, either because
    // they measure different things or because they are two currencies.
    struct Case {
        std::string from, to;
        std::optional<double> factor;
    } cases[] = {
        {"minute", "hour", 1.0 / 60}, {"hour", "minute", 60.0}, {"sec", "minute", 1.0 / 60}, {"kg", "tonne", 0.001}, {"km", "metre", 1000.0},
        {"cm", "inch", 1 / 2.54},     {"litre", "ml", 1000.0},  {"eur", "euro", 1.0},       {"eur", "usd", std::nullopt}, {"cm", "kg", std::nullopt},
    };
    for (const Case& c : cases) {
        auto from = unit_named(c.from), to = unit_named(c.to);
        ASSERT_TRUE(from && to) << c.from << " " << c.to;
        auto factor = conversion(*from, *to);
        // First checks that both sides agree on whether a factor exists, so the expected one can
        // be read below whenever the computed one is there.
        ASSERT_EQ(factor.has_value(), c.factor.has_value()) << c.from << " to " << c.to;
        if (factor) {
            EXPECT_NEAR(*factor, *c.factor, 1e-12) << c.from << " to " << c.to;
        }
    }
    for (const char* word : {"h", "s", "in", "m", "pound"}) EXPECT_FALSE(unit_named(word)) << word << " is read as a unit only inside a compound";
}

// Questions about the table, such as its columns, its dates and what can be asked of it, are
// answered from its structure, and must not take over questions that ask for a figure.
TEST(AnalystShapesTest, QuestionsAboutTheDataItselfAnswerFromItsColumns) {
    Rows all;
    // Ten of the eleven orders have a weight, so the column list must show 10 filled values for
    // weight kg and 11 for the date.
    std::size_t weights = all.where([](const auto& row) { return !row[column("weight_kg")].empty(); }).rows.size();
    struct Case {
        std::string question;
        std::vector<std::string> expected;
    } cases[] = {
        {"Which columns does sales_orders have?", {"**sales\\_orders** has 7 columns", "| weight kg | number | " + std::to_string(weights) + " | 1 to 10 |",
                                                   "| order date | date | 11 | 2025-03-05 to 2026-03-08 |", "Columns of sales\\_orders as stored: 7 columns, read over 11 orders."}},
        {"what fields are in sales orders", {"| customer | text | 11 | Acme, Globex, Initech, … (5 different) |"}},
        {"What period does it cover?", {"covers **2025-03-05 to 2026-03-08** (by order date)", "11 of 11 records hold a date"}},
        {"how far back does the data go?", {"first 2025-03-05, last 2026-03-08"}},
        {"What can I ask about sales_orders?", {"- Median amount", "- How many orders last month?", "has 7 columns"}},
        {"How many rows does sales_orders have?", {"**11 orders**", "11 of 11 records"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question);
        for (const std::string& expected : c.expected) EXPECT_NE(answer.markdown.find(expected), std::string::npos) << c.question << "\n" << answer.markdown;
        EXPECT_EQ(answer.dataset, "sales_orders") << c.question;
    }
    // Every suggested question is one the analyst answers as it is.
    AnalystAnswer suggestions = ask("What can I ask about sales_orders?");
    std::size_t suggested = 0;
    // Walks the bullet lines of the answer. Each search starts one character after the last match,
    // so the loop moves forward until no bullet is left.
    for (std::size_t at = suggestions.markdown.find("\n- "); at != std::string::npos; at = suggestions.markdown.find("\n- ", at + 1), ++suggested) {
        // Skips the three characters of the line break, dash and space, then takes the text up to
        // the end of that line.
        std::string question = suggestions.markdown.substr(at + 3, suggestions.markdown.find('\n', at + 3) - at - 3);
        EXPECT_TRUE(ask(question).query.is_object()) << question << "\n" << ask(question).markdown;
    }
    // Without a minimum, an answer with no bullets would pass the loop above without checking
    // anything.
    EXPECT_GE(suggested, 5u);
    // A figure over a named period is still a figure, not the period the data covers.
    EXPECT_EQ(asks_about_the_data_itself(words_of("What was the revenue in the period from January to March 2026?")), DataItself::none);
    // "which" followed by a column name is also how a ranking is asked, so the word alone must not
    // count as asking about the data.
    EXPECT_EQ(asks_about_the_data_itself(words_of("which region had the most orders")), DataItself::none);

    OrganisationRecords two = orders();
    // The second ticket has no opening date, so the period rests on a single record and its first
    // and last day are the same.
    two.sources.push_back(source_of("tickets", {"ticket", "opened", "team"}, {{"T1", "2026-01-02", "Red"}, {"T2", "", "Blue"}}));
    AnalystAnswer which = ask("Which columns are there?", nullptr, two);
    ASSERT_TRUE(which.interaction.is_object()) << which.markdown;
    // The options repeat the question without its question mark and add the dataset name, in the
    // order of the sources.
    EXPECT_EQ(which.interaction["options"], nlohmann::json::array({"Which columns are there in sales_orders", "Which columns are there in tickets"}));
    EXPECT_NE(ask("Which columns does \"sales_orders\" have?", nullptr, two).markdown.find("has 7 columns"), std::string::npos) << "named in quotes";
    // The same pair of datasets would need a choice, but the dataset of the conversation settles
    // it. The empty date is left out of the period yet still counted in "1 of 2 records".
    AnalystAnswer tickets = ask("what period does it cover?", nullptr, two, "tickets");
    EXPECT_NE(tickets.markdown.find("covers **2026-01-02 to 2026-01-02** (by opened)"), std::string::npos) << tickets.markdown;
    EXPECT_NE(tickets.markdown.find("1 of 2 records hold a date"), std::string::npos) << tickets.markdown;
}

}  // namespace halvex::test

namespace halvex::test {

namespace {

// Asks the questions one after another as one conversation: each builds on the answer before.
std::vector<AnalystAnswer> conversation(const std::vector<std::string>& questions, const OrganisationRecords& records = orders()) {
    std::vector<AnalystAnswer> answers;
    for (const std::string& question : questions) {
        // Only the last answer is handed on, so anything an earlier turn set must have been
        // carried into that answer's query. If the last answer has no query, the next question
        // starts without one.
        nlohmann::json previous = answers.empty() ? nlohmann::json() : answers.back().query;
        std::string dataset = answers.empty() ? "" : answers.back().dataset;
        answers.push_back(ask(question, previous, records, dataset));
    }
    return answers;
}

}  // namespace

TEST(AnalystShapesTest, FollowUpsKeepTheConversationsRecordsPeriodAndConditions) {
    Rows all;
    // Each expected figure differs from what a lost context would give. January has 2 orders and
    // February 3, hence +50.0%. June after March 2025 must be June 2025, which has one order.
    // Acme's weight per order is 8.5 / 3. Globex's total must return to 430, since keeping
    // "completed" would leave out the cancelled 50 and give 380.
    struct Case {
        std::vector<std::string> questions;
        std::string expected;  // in the last answer
    } cases[] = {
        // A month named without a year in a follow-up is the one nearest to the month asked before.
        {{"How many orders in January 2026?", "and in February?"}, "**" + std::to_string(all.dated("2026-02").rows.size()) + " orders**"},
        {{"How many orders in January 2026?", "and in February?", "what's the change in percent?"}, "+50.0%"},
        {{"How many orders in March 2025?", "ok, and in June?"}, "**1 order**"},
        // "per order" after a filtered follow-up divides the filtered total by the filtered count.
        {{"How many orders did Acme place?", "so how heavy is that per order?"},
         grouped_number(all.with("customer", "Acme").sum("weight_kg") / static_cast<double>(all.with("customer", "Acme").rows.size()))},
        // Naming the records again with a condition already held means all of them again.
        {{"How many orders does Globex have?", "how many of them were completed?", "and the total amount of Globex's orders?"},
         grouped_number(all.with("customer", "Globex").sum("amount"))},
    };
    for (const Case& c : cases) {
        std::vector<AnalystAnswer> answers = conversation(c.questions);
        // Only the last answer is checked, as the earlier questions are there to build up the
        // context.
        const AnalystAnswer& last = answers.back();
        EXPECT_TRUE(last.query.is_object()) << c.questions.back() << "\n" << last.markdown;
        EXPECT_NE(last.markdown.find(c.expected), std::string::npos) << c.questions.back() << "\n" << last.markdown;
    }
}

TEST(AnalystShapesTest, FromAndToPickTheColumnsWhereAMovementStartsAndEnds) {
    // Lyon and Porto appear both as origin and as destination, so the city alone does not tell
    // which column is meant.
    OrganisationRecords records{{source_of("shipments", {"shipment_id", "origin", "destination", "weight_kg"},
                                           {{"S1", "Lyon", "Porto", "10"}, {"S2", "Porto", "Lyon", "20"}, {"S3", "Lyon", "Porto", "5"}, {"S4", "Lyon", "Gent", "7"}})}};
    // Swapping the two cities must change the result: S1 and S3 go from Lyon to Porto, and only S2
    // goes back. The total to Lyon is S2's 20, since the shipments leaving Lyon do not count.
    struct Case {
        std::string question, expected;
    } cases[] = {
        {"How many shipments went from Lyon to Porto?", "**2 shipments**"},
        {"How many shipments went from Porto to Lyon?", "**1 shipment**"},
        {"Total weight of shipments to Lyon", "**20**"},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question, nullptr, records);
        EXPECT_NE(answer.markdown.find(c.expected), std::string::npos) << c.question << "\n" << answer.markdown;
    }
    // Without a direction the shared value is asked back.
    EXPECT_TRUE(ask("How many shipments with Lyon?", nullptr, records).interaction.is_object());
}

TEST(AnalystShapesTest, AQuestionNamingNoDatasetThatSeveralFitIsAskedBack) {
    OrganisationRecords records = orders();
    // This table has a client column and no customer column, yet a question about customers must
    // still count it as a possible match beside the orders.
    records.sources.push_back(source_of("accounts", {"account_id", "client", "plan"}, {{"A1", "Hooli", "Pro"}, {"A2", "Acme", "Basic"}}));
    struct Case {
        std::string question;
        std::vector<std::string> options;
    } cases[] = {
        {"How many rows are there?", {"How many rows are there in sales_orders", "How many rows are there in accounts"}},
        {"How many customers do we have?", {"How many customers do we have in sales_orders", "How many customers do we have in accounts"}},
    };
    for (const Case& c : cases) {
        AnalystAnswer answer = ask(c.question, nullptr, records);
        ASSERT_TRUE(answer.interaction.is_object()) << c.question << "\n" << answer.markdown;
        // A question that is asked back must carry no query, so a follow-up cannot build on a
        // dataset that was never chosen.
        EXPECT_TRUE(answer.query.is_null()) << c.question;
        EXPECT_EQ(answer.interaction["options"], nlohmann::json(c.options)) << c.question;
        // Adding the dataset name has to be enough to settle the question, so each option is asked
        // again on the same two datasets with no conversation behind it.
        for (const std::string& option : c.options) EXPECT_TRUE(ask(option, nullptr, records).query.is_object()) << option;
    }
    // In a conversation about one of them, that one answers.
    AnalystAnswer rows = ask("How many rows are there?", nullptr, records, "accounts");
    EXPECT_NE(rows.markdown.find("**2 accounts**"), std::string::npos) << rows.markdown;
    // With one dataset there is nothing to choose.
    EXPECT_TRUE(ask("How many rows are there?").query.is_object());
}

}  // namespace halvex::test
