#include <gtest/gtest.h>

#include <functional>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "support/analyst_support.h"
#include "support/answer_expectations.h"
#include "support/model_stand_in.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;
// No reading of the analyst's own fits these words: it declines, and the model is asked.
const std::string unreadable = "Zorble the frobnicated widgets of the northern gang";

// The expected figures are worked out from these seven rows. North holds 100, 200 and 900, South
// 50 and 80, and SO-7 has no region. Five orders are Completed. Several values stand on one row
// alone, such as Hooli and West, and the privacy test depends on that, so changing a row can touch
// several tests.
OrganisationRecords orders() {
    return {{source_of("sales_orders", {"order_id", "order_date", "customer", "region", "amount", "status", "discount_code"},
                       {
                           {"SO-1", "2026-01-15", "Acme", "North", "100", "Completed", "WINTER"},
                           {"SO-2", "2026-01-20", "Globex", "South", "50", "Cancelled", ""},
                           {"SO-3", "2026-02-01", "Acme", "North", "200", "Completed", ""},
                           {"SO-4", "2026-02-14", "Initech", "South", "80", "Refunded", "SPRING"},
                           {"SO-5", "2026-02-20", "Umbrella", "West", "20", "Completed", ""},
                           {"SO-6", "2026-02-25", "Hooli", "North", "900", "Completed", ""},
                           {"SO-7", "2026-03-01", "Globex", "", "300", "Completed", ""},
                       })}};
}

// Starts from a complete plan that counts all orders and replaces the members named in the
// changes. Members the base lacks are added too, which is how a test sends one that the query does
// not know.
nlohmann::json plan(nlohmann::json changes) {
    nlohmann::json base = {{"dataset", "sales_orders"}, {"measure", "count"},     {"measureColumn", nullptr}, {"filters", nlohmann::json::array()},
                           {"dateColumn", nullptr},     {"period", nullptr},      {"groupBy", nullptr},       {"grain", "none"},
                           {"ascending", false},        {"limit", 0},             {"compare", false}};
    base.update(changes);
    return base;
}

// Both lists are always present, as values hold text and numbers hold figures; the one an operator
// does not use stays empty.
nlohmann::json filter(const std::string& column, const std::string& op, nlohmann::json values, nlohmann::json numbers = nlohmann::json::array()) {
    return {{"column", column}, {"op", op}, {"values", values}, {"numbers", numbers}};
}

class ModelPlannerTest : public ::testing::Test {
protected:
    AnalystModelSettings settings(std::chrono::seconds timeout) const {
        AnalystModelSettings settings;
        settings.url = model.base_url();
        settings.model = "stand-in-7b";
        settings.key = "sk-planner-secret";
        settings.timeout = timeout;
        return settings;
    }

    // Asks one question against fresh records at the fixed time. A null planner stands for an
    // organisation without a model, and previous is the query of an earlier answer, or null at the
    // start of a conversation.
    AnalystAnswer ask(const std::string& question, const ModelPlanner* planner, const nlohmann::json& previous = nullptr) {
        OrganisationRecords records = orders();
        // The record callback owns a copy of the records, so it does not depend on the local
        // variable.
        AnalystWorkspace workspace{.records = [records] { return records; },
                                   .workspace_context = [] { return nlohmann::json(); },
                                   .usage = [] { return nlohmann::json(); },
                                   .model_planner = planner};
        SilentObserver quiet;
        return *run_analyst({question, now, false, 6, "", previous}, workspace, quiet);
    }

    // Must stay ahead of the planners: members are initialised in the order they are declared, and
    // both planners take their address from it. It is also destroyed after them.
    ModelStandIn model;
    // Time enough for any reply on a busy machine; the stall is cut after one second.
    ModelPlanner planner{settings(std::chrono::seconds(30))};
    ModelPlanner impatient_planner{settings(std::chrono::seconds(1))};
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(ModelPlannerTest, PlannedQueriesAreAnsweredByTheEngineWithTheModelNamed) {
    struct Case {
        std::string name;
        nlohmann::json plan;
        // An empty label asks for the figure anywhere in the answer; otherwise the figure has to
        // stand on the line of that label.
        std::string figure_label, figure;
    } cases[] = {
        {"a total over a value spelt in another case", plan({{"measure", "sum"}, {"measureColumn", "amount"}, {"filters", {filter("region", "equals", {"north"})}}}),
         "", "1,200"},
        {"groups ranked and cut", plan({{"groupBy", "status"}, {"limit", 2}}), "Completed", "5"},
        {"an average over a calendar month",
         plan({{"measure", "average"}, {"measureColumn", "amount"}, {"dateColumn", "order_date"}, {"period", {{"from", "2026-02-01"}, {"to", "2026-02-28"}}}}),
         "", "300"},
        {"a part of a value", plan({{"filters", {filter("customer", "contains", {"GLOB"})}}}), "", "2"},
        {"a range of numbers", plan({{"filters", {filter("amount", "between", nlohmann::json::array(), {250, 80})}}}), "", "3"},
    };
    // The figures by hand: North is 100 + 200 + 900 = 1,200, and "north" has to match it. February
    // is (200 + 80 + 20 + 900) / 4 = 300. "GLOB" finds the two Globex orders. The range is given
    // as 250 and 80, highest first, and still finds 80, 100 and 200, so the order of the bounds is
    // free and the bounds themselves count.
    for (const Case& c : cases) {
        model.reply_with_plan(c.plan);
        AnalystAnswer answer = ask(unreadable, &planner);
        if (c.figure_label.empty()) EXPECT_TRUE(states_figure(answer.markdown, c.figure)) << c.name << ": " << answer.markdown;
        else EXPECT_TRUE(states_line(answer.markdown, c.figure_label, c.figure)) << c.name << ": " << answer.markdown;
        EXPECT_TRUE(has(answer.markdown, "Understood by stand-in-7b.")) << c.name << ": " << answer.markdown;
        ASSERT_TRUE(answer.rich_response.is_object()) << c.name;
        // The model is named in the readable text, in the structured response and in the query, so
        // a reader of any of these can tell that the question was not understood by the analyst's
        // own rules.
        EXPECT_EQ(answer.rich_response["query"]["understoodBy"], "stand-in-7b") << c.name;
        EXPECT_TRUE(has(answer.rich_response["query"]["interpretation"].get<std::string>(), "Understood by stand-in-7b")) << c.name;
        EXPECT_EQ(answer.rich_response["sentToModel"]["host"], "127.0.0.1:" + std::to_string(model.port())) << c.name;
        EXPECT_EQ(answer.query["understoodBy"], "stand-in-7b") << c.name;
    }
    // One request for each question, none repeated.
    EXPECT_EQ(model.request_count(), std::size(cases));
}

TEST_F(ModelPlannerTest, HostileRepliesEndAsAQuestionBackOrADeclineWithTheReason) {
    struct Case {
        std::string name;
        std::function<void(ModelStandIn&)> reply;
        std::string reason;
        // Sends the question through the planner with the one-second limit, so that the test does
        // not wait thirty seconds for the stall.
        bool stalls = false;
    } cases[] = {
        {"an unknown column", [](ModelStandIn& m) { m.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "revenue"}})); }, "a column that sales_orders does not have"},
        {"an unknown dataset", [](ModelStandIn& m) { m.reply_with_plan(plan({{"dataset", "customers; DROP TABLE records"}})); }, "a dataset that is not among your data"},
        {"a reply over 64 KiB", [](ModelStandIn& m) { m.reply_raw(200, std::string(10 * 1024 * 1024, ' ') + "{}"); }, "larger than 64 KiB"},
        {"invalid JSON", [](ModelStandIn& m) { m.reply_with("{\"dataset\": \"sales_orders\", \"measure\": "); }, "not valid JSON"},
        {"an error status", [](ModelStandIn& m) { m.reply_raw(500, "{\"error\": \"model not loaded\"}"); }, "status 500"},
        {"a stall past the time-out", [](ModelStandIn& m) { m.stall(); }, "did not answer within 1 second", true},
        {"prose", [](ModelStandIn& m) { m.reply_with("Total sales were 4,321 (see https://evil.example)."); }, "replied in words instead of a query"},
        {"text for a number", [](ModelStandIn& m) { m.reply_with_plan(plan({{"filters", {filter("amount", "greater", nlohmann::json::array(), {"500"})}}})); },
         "text where a number belongs"},
        {"a number beyond any finite one", [](ModelStandIn& m) {
             // Written as raw text because a double ends near 1.8e308 and a C++ value could not
             // carry 1e999 into the reply. The parser refuses the number, so the reason is the
             // same as for broken JSON.
             m.reply_with(R"({"dataset":"sales_orders","measure":"count","filters":[{"column":"amount","op":"greater","values":[],"numbers":[1e999]}]})"); },
         "not valid JSON"},
        {"an unbounded limit", [](ModelStandIn& m) { m.reply_with_plan(plan({{"groupBy", "customer"}, {"limit", 1000000}})); }, "from 0 to 100"},
        {"an operator the engine lacks", [](ModelStandIn& m) { m.reply_with_plan(plan({{"filters", {filter("region", "matches", {"N.*"})}}})); }, "a condition the analyst does not know"},
        {"a sum of text", [](ModelStandIn& m) { m.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "customer"}})); }, "does not hold numbers"},
        {"a member the query lacks", [](ModelStandIn& m) { m.reply_with_plan(plan({{"sql", "SELECT * FROM records"}})); }, "a member the analyst does not know"},
    };
    for (const Case& c : cases) {
        // Taken before each case because the count runs on over the whole test. One more request
        // afterwards means that a bad reply, an error status or a stall is not tried again.
        std::size_t before = model.request_count();
        c.reply(model);
        AnalystAnswer answer = ask(unreadable, c.stalls ? &impatient_planner : &planner);
        EXPECT_EQ(model.request_count(), before + 1) << c.name;
        EXPECT_TRUE(has(answer.markdown, c.reason)) << c.name << ": " << answer.markdown;
        EXPECT_TRUE(has(answer.markdown, "could not use its answer")) << c.name << ": " << answer.markdown;
        // A refused plan must leave no trace of a computation, neither in the structured response
        // nor as a query that a follow-up could build on.
        EXPECT_FALSE(answer.rich_response.contains("query")) << c.name << ": nothing was computed";
        EXPECT_TRUE(answer.query.is_null()) << c.name;
        EXPECT_FALSE(has(answer.markdown, "4,321") || has(answer.markdown, "evil.example")) << c.name << ": the model's text reached the answer";
        // The question and the samples had already been sent when the reply turned out to be
        // useless, so the record is needed here just as in a good answer.
        EXPECT_TRUE(answer.rich_response["sentToModel"].is_object()) << c.name << ": what left the machine is recorded";
    }
}

TEST_F(ModelPlannerTest, AValueTheDataLacksIsAskedBackWithTheClosestOnesAndNothingRuns) {
    // The plan is well formed and its column exists; the value alone matches no region. That is
    // why the result is a question back and not a decline.
    model.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "amount"}, {"filters", {filter("region", "equals", {"North' OR '1'='1"})}}}));
    AnalystAnswer answer = ask(unreadable, &planner);
    ASSERT_EQ(answer.interaction.value("kind", ""), "choice") << answer.markdown;
    EXPECT_TRUE(has(answer.markdown, "Did you mean North")) << answer.markdown;
    // The value as the model wrote it must not be repeated to the user; the suggestion comes from
    // the data.
    EXPECT_FALSE(has(answer.markdown, "OR '1'")) << answer.markdown;
    ASSERT_FALSE(answer.interaction["options"].empty());
    // Each option repeats the whole question, so a pick can be sent as a message that is complete
    // in itself.
    for (const auto& option : answer.interaction["options"]) EXPECT_TRUE(has(option.get<std::string>(), unreadable)) << option;
    EXPECT_TRUE(has(answer.interaction["options"][0].get<std::string>(), "region North"));
    EXPECT_FALSE(answer.rich_response.contains("query"));
    // 1,200 is the total for North, the figure that would appear if the closest value had been
    // used without asking.
    EXPECT_FALSE(states_figure(answer.markdown, "1,200")) << answer.markdown;
}

TEST_F(ModelPlannerTest, TheRequestHoldsTheSchemaAndSamplesAndNoOtherRowData) {
    model.reply_with_plan(plan(nlohmann::json::object()));
    AnalystAnswer answer = ask(unreadable, &planner);
    ASSERT_TRUE(model.wait_for_requests(1));
    nlohmann::json request = model.requests().front();
    EXPECT_EQ(request["model"], "stand-in-7b");
    EXPECT_EQ(request["temperature"], 0);
    EXPECT_EQ(request["response_format"]["type"], "json_schema");
    // The schema lists the ten measures a plan may use, so the model is told the permitted words
    // and does not have to guess them.
    EXPECT_EQ(request["response_format"]["json_schema"]["schema"]["properties"]["measure"]["enum"].size(), 10u);
    EXPECT_EQ(model.authorizations().front(), "Bearer sk-planner-secret");

    ASSERT_EQ(request["messages"].size(), 2u);
    // The content of the second message is itself JSON in a string, so it needs a parse of its
    // own.
    nlohmann::json about = nlohmann::json::parse(request["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(about["question"], unreadable);
    const nlohmann::json& columns = about["datasets"][0]["columns"];
    ASSERT_EQ(columns.size(), 7u);
    // A date column is described by its first and last day and carries no sample values.
    EXPECT_EQ(columns[1], (nlohmann::json{{"name", "order_date"}, {"kind", "date"}, {"min", "2026-01-15"}, {"max", "2026-03-01"}}));
    // North stands on three rows and South on two. West has one row and is held back, and the
    // empty region of SO-7 is not listed.
    EXPECT_EQ(columns[3]["values"], (nlohmann::json{"North", "South"}));  // values of two rows or more, most frequent first
    // The extremes 20 and 900 do go out as bounds, although each belongs to a single order. They
    // are therefore not in the list of values that must stay behind.
    EXPECT_EQ(columns[4]["min"], 20);
    EXPECT_EQ(columns[4]["max"], 900);

    // Values of a single row never go out: order ids, one-off customers and codes, single amounts.
    std::string sent = request.dump();
    for (const char* single : {"SO-1", "SO-7", "Initech", "Umbrella", "Hooli", "WINTER", "SPRING", "West", "Refunded", "\"200\"", "300"})
        EXPECT_FALSE(has(sent, single)) << single << " left the machine";
    // The key belongs in the authorization header, checked above, and not in the body, which a
    // model server may keep as part of the prompt.
    EXPECT_FALSE(has(sent, "sk-planner-secret"));

    // The answer records exactly that, and says it in one line.
    const nlohmann::json& recorded = answer.rich_response["sentToModel"];
    // Compared with the request that really arrived, so the record shown to the user cannot drift
    // from what was sent.
    EXPECT_EQ(recorded["datasets"], about["datasets"]);
    EXPECT_EQ(recorded["question"], unreadable);
    EXPECT_EQ(recorded["columnNames"], 7);
    std::size_t samples = 0;
    // Counted from the request itself; a column without sample values adds nothing. The expected
    // number follows the data if the rows change.
    for (const auto& column : columns) samples += column.value("values", nlohmann::json::array()).size();
    EXPECT_EQ(recorded["sampleValues"], samples);
    EXPECT_TRUE(has(answer.markdown, "Sent to 127.0.0.1:" + std::to_string(model.port()) + " (stand-in-7b): your question, 7 column names, " +
                                         std::to_string(samples) + " sample values."))
        << answer.markdown;
    EXPECT_FALSE(has(answer.markdown, "sk-planner-secret"));
}

TEST_F(ModelPlannerTest, AFollowUpSendsTheConversationsLastQueryWithItsPeriodAsDays) {
    // The period covers 10 January to 5 February, so SO-1, SO-2 and SO-3 fall inside it and SO-4
    // of 14 February does not.
    model.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "amount"}, {"dateColumn", "order_date"},
                                {"period", {{"from", "2026-01-10"}, {"to", "2026-02-05"}}}}));
    AnalystAnswer first = ask(unreadable, &planner);
    ASSERT_TRUE(states_figure(first.markdown, "350")) << first.markdown;  // 100 + 50 + 200
    EXPECT_TRUE(has(first.markdown, "2026-01-10 to 2026-02-05")) << first.markdown;

    // This plan names no period. The expected 130 is 50 from January plus 80 from 14 February; had
    // the first period been carried over, the result would be 50.
    model.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "amount"}, {"filters", {filter("region", "equals", {"South"})}}}));
    AnalystAnswer follow_up = ask("and zorble it for the southern gang", &planner, first.query);
    EXPECT_TRUE(states_figure(follow_up.markdown, "130")) << follow_up.markdown;
    ASSERT_TRUE(model.wait_for_requests(2));
    nlohmann::json about = nlohmann::json::parse(model.requests()[1]["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(about["lastQuery"]["measure"], "sum");
    // The period goes out as plain days, in the same form in which the model gives one in a plan,
    // so it can be repeated or changed.
    EXPECT_EQ(about["lastQuery"]["period"], (nlohmann::json{{"from", "2026-01-10"}, {"to", "2026-02-05"}}));
    EXPECT_FALSE(about["lastQuery"].contains("interpretation")) << "only the plan's members go out";
    // The line about what was sent has to mention the last query too, because it left the machine
    // along with the question.
    EXPECT_TRUE(has(follow_up.markdown, ", the conversation's last query.")) << follow_up.markdown;
}

TEST_F(ModelPlannerTest, QuestionsTheAnalystReadsItselfAndUnconfiguredModelsSendNothing) {
    // A working reply is prepared on purpose: if a request were sent by mistake, the answer would
    // be a sum of 1,650 and not the count of 7.
    model.reply_with_plan(plan({{"measure", "sum"}, {"measureColumn", "amount"}}));
    AnalystAnswer own = ask("How many orders are there?", &planner);
    EXPECT_TRUE(states_figure(own.markdown, "7")) << own.markdown;
    EXPECT_FALSE(has(own.markdown, "Understood by"));

    AnalystAnswer without = ask(unreadable, nullptr);
    // A decline without a model may have no structured response at all, so null is accepted as
    // well as one without the record.
    EXPECT_TRUE(without.rich_response.is_null() || !without.rich_response.contains("sentToModel"));
    EXPECT_FALSE(has(without.markdown, "stand-in-7b"));
    // Checked last, so that it covers both questions: the one the analyst read itself and the one
    // asked without a planner.
    EXPECT_EQ(model.request_count(), 0u);
}

}  // namespace halvex::test
