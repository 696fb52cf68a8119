/*
 * Tests the analyst in this process, from reading a time span out of a question to the finished
 * answer, its reported steps and its streaming. A fixed moment and six orders make each figure
 * checkable by hand. period_in() and find_periods() exercise the parsing alone, while ask() runs
 * the whole analyst over a workspace made of callbacks. Where the steps themselves matter, a
 * RecordingObserver notes them in order and can ask the run to stop.
 */
#include <gtest/gtest.h>

#include "agent/chat/analyst.h"
#include "agent/answers/answer_text.h"
#include "agent/understanding/date_period.h"
#include "agent/understanding/period_parser.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_text.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

using Kind = DatasetValue::Kind;

// 2026-03-10T12:00:00Z
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

// Orders around the turn of February 2026, with the edges of the month.
OrganisationRecords orders() {
    // SO-2 is the last second of January, SO-3 the first instant of February and SO-5 its last
    // evening. February is thus SO-3 to SO-5: 200.50 + 80 + 19.50 = 300. January has two orders
    // and 150, March one order and 300. Changing a row changes the figures expected throughout
    // this file.
    return {{source_of("sales_orders", {"order_id", "order_date", "customer", "region", "amount", "status"},
                       {
                           {"SO-1", "2026-01-15", "Acme", "North", "100.00", "Completed"},
                           {"SO-2", "2026-01-31T23:59:59Z", "Globex", "South", "50", "Completed"},
                           {"SO-3", "2026-02-01T00:00:00Z", "Acme", "North", "200.50", "Completed"},
                           {"SO-4", "2026-02-14", "Initech", "South", "80", "Refunded"},
                           {"SO-5", "2026-02-28T23:00:00Z", "Acme", "West", "19.50", "Completed"},
                           {"SO-6", "2026-03-01", "Globex", "North", "300", "Completed"},
                       })}};
}

// Writes each callback as one line of text, so that a whole run can be compared with a list.
// Durations and details are left out because they are not part of what is compared.
class RecordingObserver final : public AnalystObserver {
public:
    void tool_started(const std::string& tool) override { events.push_back("start " + tool); }
    void tool_finished(const std::string& tool, bool ok, std::int64_t, const std::string&) override {
        events.push_back((ok ? "done " : "failed ") + tool);
        // The flag is raised only after the step is noted, so a stopped run still shows its first
        // step as done.
        if (stop_after_first_step) stopped_now = true;
    }
    void finding(const AgentFinding& finding, const std::string&) override { events.push_back("finding " + finding.title); }
    bool stopped() const override { return stopped_now; }

    std::vector<std::string> events;
    bool stop_after_first_step = false;
    bool stopped_now = false;
};

// The records are captured by value, so the workspace does not depend on the argument's lifetime.
// No callback for saving reports is given.
AnalystWorkspace workspace_with(OrganisationRecords records) {
    return {[records] { return records; }, [] { return nlohmann::json{{"companyName", "Acme Outdoor"}, {"description", "Wholesale of outdoor gear."}}; },
            [] { return nlohmann::json{{"accountType", "free"}, {"tokensUsed", 1234}, {"tokenLimit", 250000}, {"percentage", 0.49}, {"throttled", false}}; }};
}

AnalystAnswer ask(const std::string& question, OrganisationRecords records = orders(), bool with_tools = true, int max_iterations = 6) {
    RecordingObserver observer;
    auto answer = run_analyst({question, now, with_tools, max_iterations}, workspace_with(std::move(records)), observer);
    // An empty result means the run was stopped. No test using this helper asks for that, so it
    // ends the test instead of being read as an answer.
    if (!answer) throw std::runtime_error("the analyst stopped");
    return *answer;
}

}  // namespace

// The first span a question names, with every token of it consumed.
std::optional<DatePeriod> period_in(const std::string& question, std::int64_t at = now) {
    QuestionText text(question);
    auto periods = find_periods(text, at);
    if (periods.empty()) return std::nullopt;
    return periods.front().period;
}

TEST(AgentTest, PeriodsAreCalendarSpansInUtc) {
    // Spans include their start and exclude their end, so February ends at 1 March 00:00. Now is
    // Tuesday, 10 March 2026. A month, quarter or half without a year is the latest that has
    // begun: December and Q2 are of 2025, January and Q1 of 2026. "Last 7 days" counts today, 4 to
    // 10 March, while "last week" is the full Monday to Sunday before this one, and "the last 2
    // quarters" leaves out the running one. Year to date ends at now + 1, which keeps the present
    // millisecond inside.
    struct Case {
        std::string question;
        std::int64_t start, end;
        std::string label;
    } cases[] = {
        {"orders last month", utc_day_start_ms(2026, 2, 1), utc_day_start_ms(2026, 3, 1), "February 2026"},
        {"sales in the previous month", utc_day_start_ms(2026, 2, 1), utc_day_start_ms(2026, 3, 1), "February 2026"},
        {"last quarter", utc_day_start_ms(2025, 10, 1), utc_day_start_ms(2026, 1, 1), "Q4 2025"},
        {"last year", utc_day_start_ms(2025, 1, 1), utc_day_start_ms(2026, 1, 1), "2025"},
        {"in december", utc_day_start_ms(2025, 12, 1), utc_day_start_ms(2026, 1, 1), "December 2025"},
        {"in January", utc_day_start_ms(2026, 1, 1), utc_day_start_ms(2026, 2, 1), "January 2026"},
        {"march 2024", utc_day_start_ms(2024, 3, 1), utc_day_start_ms(2024, 4, 1), "March 2024"},
        {"last 7 days", utc_day_start_ms(2026, 3, 4), utc_day_start_ms(2026, 3, 11), "the last 7 days"},
        {"last week", utc_day_start_ms(2026, 3, 2), utc_day_start_ms(2026, 3, 9), "the week of 2026-03-02"},
        {"yesterday", utc_day_start_ms(2026, 3, 9), utc_day_start_ms(2026, 3, 10), "yesterday (2026-03-09)"},
        {"revenue in Q2", utc_day_start_ms(2025, 4, 1), utc_day_start_ms(2025, 7, 1), "Q2 2025"},
        {"Q1", utc_day_start_ms(2026, 1, 1), utc_day_start_ms(2026, 4, 1), "Q1 2026"},
        {"the second quarter of 2024", utc_day_start_ms(2024, 4, 1), utc_day_start_ms(2024, 7, 1), "Q2 2024"},
        {"H2 2025", utc_day_start_ms(2025, 7, 1), utc_day_start_ms(2026, 1, 1), "H2 2025"},
        {"the first half", utc_day_start_ms(2026, 1, 1), utc_day_start_ms(2026, 7, 1), "H1 2026"},
        {"between April and June", utc_day_start_ms(2025, 4, 1), utc_day_start_ms(2025, 7, 1), "April 2025 to June 2025"},
        {"from November to February", utc_day_start_ms(2025, 11, 1), utc_day_start_ms(2026, 3, 1), "November 2025 to February 2026"},
        {"from 2026-01-05 to 2026-01-07", utc_day_start_ms(2026, 1, 5), utc_day_start_ms(2026, 1, 8), "2026-01-05 to 2026-01-07"},
        {"since December", utc_day_start_ms(2025, 12, 1), utc_day_start_ms(2026, 3, 11), "since December 2025"},
        {"before 2026", utc_day_start_ms(1900, 1, 1), utc_day_start_ms(2026, 1, 1), "before 2026"},
        {"year to date", utc_day_start_ms(2026, 1, 1), now + 1, "year to date (2026)"},
        {"the last 2 quarters", utc_day_start_ms(2025, 7, 1), utc_day_start_ms(2026, 1, 1), "the last 2 full quarters"},
        {"on 2026-02-29", 0, 0, ""},  // no such day
    };
    for (const Case& c : cases) {
        auto period = period_in(c.question);
        // An empty label marks a question that must yield no span.
        if (c.label.empty()) {
            EXPECT_FALSE(period) << c.question;
            continue;
        }
        ASSERT_TRUE(period) << c.question;
        EXPECT_EQ(period->start_ms, c.start) << c.question;
        EXPECT_EQ(period->end_ms, c.end) << c.question;
        EXPECT_EQ(period->label, c.label) << c.question;
    }
    // Early January checks the step across the year, for the month itself and for the one it is
    // compared with.
    auto january = period_in("last month", utc_day_start_ms(2026, 1, 5));
    EXPECT_EQ(january->label, "December 2025");
    EXPECT_EQ(january->previous_label, "November 2025");
    EXPECT_FALSE(period_in("what may we sell")) << "\"may\" as a verb names no month";
    EXPECT_FALSE(period_in("how many orders over 2000")) << "an amount is not a year";
    EXPECT_FALSE(period_in("how many orders"));
}

TEST(AgentTest, AMonthWithoutAYearIsPlacedByTheDataOrTheConversation) {
    // The first member of the anchor is where the data ends, the second the start of the span last
    // talked about. With data up to 15 August 2025, March is that year's, but December 2025 lies
    // beyond the data, so December is 2024.
    YearAnchor data_ends_in_august{utc_day_start_ms(2025, 8, 15), std::nullopt};
    // In a conversation the nearest such month is meant. After January 2025, December is one month
    // back rather than eleven ahead. July is six months away on either side, and the later one is
    // expected. A year in the question overrides the anchor.
    YearAnchor after_january_2025{std::nullopt, utc_day_start_ms(2025, 1, 1)};
    YearAnchor after_december_2024{std::nullopt, utc_day_start_ms(2024, 12, 1)};
    struct Case {
        std::string question;
        YearAnchor anchor;
        std::string label;
    } cases[] = {
        {"in March", data_ends_in_august, "March 2025"},
        {"in December", data_ends_in_august, "December 2024"},
        {"Q1", data_ends_in_august, "Q1 2025"},
        {"since June", data_ends_in_august, "since June 2025"},
        {"in March", {utc_day_start_ms(2027, 5, 1), std::nullopt}, "March 2026"},  // data beyond now: now decides
        {"and in February?", after_january_2025, "February 2025"},
        {"and in December?", after_january_2025, "December 2024"},
        {"and in January?", after_december_2024, "January 2025"},
        {"and in July?", after_january_2025, "July 2025"},
        {"and in March 2023?", after_january_2025, "March 2023"},
    };
    for (const Case& c : cases) {
        QuestionText text(c.question);
        auto periods = find_periods(text, now, c.anchor);
        // Exactly one span, so that a month and its year are not found as two; it also guards the
        // index below.
        ASSERT_EQ(periods.size(), 1u) << c.question;
        EXPECT_EQ(periods[0].period.label, c.label) << c.question;
    }
}

TEST(AgentTest, FiguresComeFromTheRecordsOfThePeriodOnly) {
    // February has 3 orders against 2 in January, (3 - 2) / 2 = +50.0%. January's customers are
    // Acme and Globex. The average runs over all dates: 750 / 6 = 125. Each answer names its
    // source and how many of the six records it used, with the underscore escaped for Markdown.
    struct Case {
        std::string question, expected;
    } cases[] = {
        {"How many orders did we have last month?", "**3 orders**. Compared with January 2026: 3 vs 2 (+50.0%).\n\nOrders, February 2026 (by order date), in sales\\_orders: 3 of 6 records."},
        {"How many refunded orders last month?", "Orders with status Refunded, February 2026 (by order date), in sales\\_orders: 1 of 6 records."},
        {"How many customers did we have in January?", "Different customer values: **2**."},
        {"What was the total amount last month?", "Total amount: **300**."},
        {"What is the average amount?", "Average amount: **125**"},
        {"How many records do we have?", "Orders, all dates, in sales\\_orders: 6 of 6 records."},
    };
    for (const Case& c : cases) EXPECT_NE(ask(c.question).markdown.find(c.expected), std::string::npos) << c.question << "\n" << ask(c.question).markdown;
}

TEST(AgentTest, StructuredResultsCarryTheComputedFigures) {
    AnalystAnswer count = ask("How many orders did we have last month?");
    ASSERT_TRUE(count.rich_response.is_object());
    EXPECT_EQ(count.rich_response["components"][0]["type"], "metric");
    // The metric carries its figure as display text, while the chart further down carries a
    // number.
    EXPECT_EQ(count.rich_response["components"][0]["value"], "3");
    EXPECT_EQ(count.source_names, std::vector<std::string>{"sales_orders"});
    // The comparison is the only finding; a plain count adds none of its own.
    ASSERT_EQ(count.findings.size(), 1u);
    EXPECT_EQ(count.findings[0].title, "Number of orders up 50.0% in February 2026 vs January 2026");

    // Globex has 50 + 300 = 350 from two orders, Acme 100 + 200.50 + 19.50 = 320 from three. Acme
    // has more orders, so this order of rows shows that the amount ranks them. Initech, with 80,
    // falls outside the top two.
    AnalystAnswer top = ask("Top 2 customers by amount");
    EXPECT_NE(top.markdown.find("| Globex | 350 | 2 |"), std::string::npos) << top.markdown;
    EXPECT_NE(top.markdown.find("| Acme | 320 | 3 |"), std::string::npos) << top.markdown;
    EXPECT_EQ(top.markdown.find("Initech"), std::string::npos);
    const auto& chart = top.rich_response["components"][0];
    EXPECT_EQ(chart["type"], "chart");
    EXPECT_EQ(chart["data"][0]["label"], "Globex");
    EXPECT_EQ(chart["data"][0]["value"], 350);

    // January is 100 + 50 from two orders, March the single 300. The table comes second among the
    // components here.
    AnalystAnswer trend = ask("Monthly trend of amount");
    EXPECT_NE(trend.markdown.find("| January 2026 | 150 | 2 |"), std::string::npos) << trend.markdown;
    EXPECT_NE(trend.markdown.find("| March 2026 | 300 | 1 |"), std::string::npos) << trend.markdown;
    EXPECT_EQ(trend.rich_response["components"][1]["type"], "table");
}

TEST(AgentTest, AnswersFromSettingsAndSaysSoWhenTheDataCannotAnswer) {
    // These three are answered from the usage figures, the company context and the list of
    // sources, not by computing over orders.
    EXPECT_NE(ask("What's our plan and billing status?").markdown.find("**Free** plan: **1,234** of **250,000**"), std::string::npos);
    EXPECT_NE(ask("Describe our company").markdown.find("**Acme Outdoor**: Wholesale of outdoor gear."), std::string::npos);
    EXPECT_NE(ask("Summarise my data sources").markdown.find("| sales\\_orders | csv | 6 |"), std::string::npos);

    // The analyst has to name the word it could not use and give no structured result, rather than
    // count some other records under that name.
    AnalystAnswer unknown_noun = ask("How many employees do we have?");
    EXPECT_NE(unknown_noun.markdown.find("I couldn't use \"employees\""), std::string::npos);
    EXPECT_TRUE(unknown_noun.rich_response.is_null());
    // The source has one text column, so a question about last month cannot be placed in time; the
    // answer says why instead of counting all rows.
    AnalystAnswer no_dates = ask("How many rows last month?", {{source_of("contacts", {"name"}, {{"Ann"}})}});
    EXPECT_NE(no_dates.markdown.find("contacts has no date column"), std::string::npos) << no_dates.markdown;
    // With no sources at all, the answer must also say what to do next.
    AnalystAnswer empty = ask("How many orders did we have last month?", {});
    EXPECT_NE(empty.markdown.find("no stored records yet"), std::string::npos) << empty.markdown;
    EXPECT_NE(empty.markdown.find("Import a CSV or Excel file"), std::string::npos);
}

TEST(AgentTest, StepsAreReportedWithinTheBudgetAndStopWhenAsked) {
    // Returns the noted events; "stopped" is added when no answer came back, which keeps a stopped
    // run apart from one that had nothing to report.
    auto steps = [](bool with_tools, int max_iterations, bool stop_early) {
        RecordingObserver observer;
        observer.stop_after_first_step = stop_early;
        auto answer = run_analyst({"How many orders last month?", now, with_tools, max_iterations}, workspace_with(orders()), observer);
        if (!answer) observer.events.push_back("stopped");
        return observer.events;
    };
    // A question about a month takes two steps, the count and the comparison with the month
    // before, and the finding follows from the second.
    EXPECT_EQ(steps(true, 6, false), (std::vector<std::string>{"start query_records", "done query_records", "start compare_periods",
                                                             "done compare_periods", "finding Number of orders up 50.0% in February 2026 vs January 2026"}));
    // A budget of one step leaves room for the count alone, so the comparison and its finding drop
    // out. Without tools nothing is reported, yet an answer still comes, as "stopped" is absent.
    EXPECT_EQ(steps(true, 1, false), (std::vector<std::string>{"start query_records", "done query_records"}));
    EXPECT_EQ(steps(false, 6, false), std::vector<std::string>{});
    // The stop arrives after the first step has finished, so that step is still reported, and then
    // the run ends without an answer.
    EXPECT_EQ(steps(true, 6, true), (std::vector<std::string>{"start query_records", "done query_records", "stopped"}));
}

TEST(AgentTest, AnswerTextIsStreamedWordByWordAndCounted) {
    // The blank line, the table and the final newline are there because the joined pieces must
    // give back every character, white space included.
    std::string text = "**3 orders** in February 2026.\n\n| a | b |\n";
    std::string joined;
    for (const std::string& piece : answer_pieces(text, 100)) joined += piece;
    EXPECT_EQ(joined, text);
    // The space goes with the word before it, so pieces can be appended as they arrive.
    EXPECT_EQ(answer_pieces("one two", 100)[0], "one ");
    // Four characters count as one token and a started group counts in full: 4 give 1, 5 give 2.
    // The accented text is eight bytes long and would give 2 if bytes were counted.
    EXPECT_EQ(estimated_tokens("abcd"), 1);
    EXPECT_EQ(estimated_tokens("abcde"), 2);
    EXPECT_EQ(estimated_tokens("éééé"), 1) << "characters, not bytes";
    // A title is the first line without surrounding spaces.
    EXPECT_EQ(short_title("  How many orders?\nmore", 80), "How many orders?");
    // The limit counts characters too; cutting after two bytes would leave only one letter.
    EXPECT_EQ(short_title("éééé", 2), "éé");
}

}  // namespace halvex::test
