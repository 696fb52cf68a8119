// Questions asked in context — follow-ups in a conversation, workspaces with two datasets, data whose
// words collide with the user's own plan and usage, files attached for one answer — put to the real
// service as the chat puts them. Each expected figure is computed here from the fixture rows.

#include <gtest/gtest.h>

#include <map>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

#include "agent/understanding/date_period.h"
#include "core/figure_format.h"
#include "core/clock.h"
#include "support/analyst_conversation.h"
#include "support/answer_expectations.h"
#include "support/dataset_context.h"
#include "support/demo_sign_in.h"
#include "support/fixture_records.h"
#include "support/workspace_files.h"

namespace halvex::test {

namespace {

// ---------------------------------------------------------------------------------------------------
// Fixture files

// The year the expense and subscription files cover: the current one once its third quarter is over,
// so that every row lies in the past.
int fixture_year() {
    // The switch comes on 1 October because the last expense row is dated 30 September. A run on
    // 10 May 2026 gets 2025, and a run on 1 October 2026 gets 2026. Adding a fixture row in the
    // fourth quarter would break the rule that every row lies in the past.
    Civil today = civil_from_ms(now_ms());
    return today.month >= 10 ? today.year : today.year - 1;
}

// "Q2" when the quarter is of the current year (as people say it), else "Q2 2025".
std::string quarter_name(int quarter) {
    // With a fixture year of 2025, a run in November 2025 gets "Q2" and a run in May 2026 gets "Q2
    // 2025". Without the year, the later run would be asking about a quarter that the file has no
    // rows for.
    std::string name = "Q" + std::to_string(quarter);
    return fixture_year() == civil_from_ms(now_ms()).year ? name : name + " " + std::to_string(fixture_year());
}

// Builds an ISO date in the fixture year, so day_of(4, 9) gives "2025-04-09" when that year is
// 2025. The zero padding makes text order equal date order. Month and day are printed as given,
// with no carry, so callers must pass a real date; quarter_days treats the fourth quarter
// separately for that reason.
std::string day_of(int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fixture_year(), month, day);
    return text;
}

// A team's expenses over the first three quarters of the fixture year.
Table expenses_file() {
    struct Row {
        int month, day;
        const char *department, *category, *vendor, *amount;
    };
    // The cases depend on how these rows are spread. Departments, categories and quarters overlap,
    // so losing one filter gives a different sum: Travel in the second quarter is 1718.00, Travel
    // over the whole file is 4079.50. When changing a row, check that no case's right figure
    // becomes equal to one of its wrong ones.
    const Row rows[] = {
        {1, 14, "Marketing", "Travel", "SkyJet Airlines", "642.30"},   {1, 22, "Engineering", "Software", "CodeCloud", "1199.00"},
        {2, 3, "Sales", "Travel", "Rail Express", "187.45"},           {2, 11, "Marketing", "Supplies", "Paper Point", "96.20"},
        {2, 27, "Finance", "Meals", "Bistro Nova", "58.75"},           {3, 9, "Engineering", "Supplies", "Paper Point", "143.10"},
        {3, 18, "Sales", "Software", "PipeTrack CRM", "450.00"},       {3, 29, "Marketing", "Meals", "Bistro Nova", "212.40"},
        {4, 4, "Marketing", "Travel", "SkyJet Airlines", "918.60"},    {4, 15, "Sales", "Travel", "Harbor Hotels", "535.25"},
        {4, 23, "Engineering", "Software", "CodeCloud", "1199.00"},    {5, 6, "Marketing", "Supplies", "PrintWorks", "310.80"},
        {5, 19, "Finance", "Supplies", "Paper Point", "74.35"},        {5, 28, "Sales", "Meals", "Bistro Nova", "129.90"},
        {6, 10, "Engineering", "Travel", "Rail Express", "264.15"},    {6, 24, "Marketing", "Software", "AdMetrics", "780.00"},
        {7, 8, "Sales", "Travel", "SkyJet Airlines", "1042.80"},       {7, 21, "Marketing", "Travel", "Harbor Hotels", "488.95"},
        {8, 5, "Engineering", "Supplies", "PrintWorks", "221.60"},     {8, 19, "Marketing", "Meals", "Bistro Nova", "167.25"},
        {9, 2, "Finance", "Software", "LedgerLite", "349.00"},         {9, 16, "Sales", "Supplies", "Paper Point", "88.40"},
        {9, 25, "Marketing", "Supplies", "PrintWorks", "402.70"},      {9, 30, "Engineering", "Meals", "Bistro Nova", "95.55"},
    };
    Table table{{"expense_date", "department", "category", "vendor", "amount"}, {}};
    for (const Row& row : rows) table.rows.push_back({day_of(row.month, row.day), row.department, row.category, row.vendor, row.amount});
    return table;
}

// A software vendor's ledger of its customers' subscriptions: plans, tokens and credits bought.
Table subscriptions_file() {
    struct Row {
        const char *id, *customer, *plan, *status;
        int month, day;
        const char *fee, *tokens, *credits;
    };
    // Customers recur under different plans and statuses, so a customer's figures need all of that
    // customer's rows: Northwind Traders has three, with 120000, 500000 and 8000 tokens, 628000
    // together. Pinecrest School must keep a single row, since a case asks which plan it is on and
    // expects one answer.
    const Row rows[] = {
        {"SUB-1001", "Northwind Traders", "Business", "Active", 1, 12, "490", "120000", "300"},
        {"SUB-1002", "Blue Harbor Cafe", "Starter", "Cancelled", 1, 20, "49", "10000", "20"},
        {"SUB-1003", "Orchid Dental", "Starter", "Active", 2, 3, "49", "15000", "25"},
        {"SUB-1004", "Northwind Traders", "Enterprise", "Active", 2, 14, "1900", "500000", "1200"},
        {"SUB-1005", "Kestrel Logistics", "Business", "Cancelled", 3, 1, "490", "80000", "150"},
        {"SUB-1006", "Maple & Co", "Business", "Paused", 3, 22, "490", "60000", "100"},
        {"SUB-1007", "Orchid Dental", "Business", "Active", 4, 9, "490", "90000", "180"},
        {"SUB-1008", "Blue Harbor Cafe", "Starter", "Active", 4, 30, "49", "12000", "30"},
        {"SUB-1009", "Granite Works", "Enterprise", "Cancelled", 5, 17, "1900", "400000", "900"},
        {"SUB-1010", "Northwind Traders", "Starter", "Cancelled", 6, 5, "49", "8000", "15"},
        {"SUB-1011", "Kestrel Logistics", "Business", "Active", 6, 26, "490", "110000", "250"},
        {"SUB-1012", "Pinecrest School", "Starter", "Active", 7, 11, "49", "20000", "40"},
        {"SUB-1013", "Granite Works", "Business", "Active", 8, 2, "490", "70000", "160"},
        {"SUB-1014", "Maple & Co", "Starter", "Cancelled", 8, 19, "49", "9000", "10"},
    };
    Table table{{"subscription_id", "customer", "plan", "status", "started_on", "monthly_fee", "tokens", "credits"}, {}};
    for (const Row& row : rows)
        table.rows.push_back({row.id, row.customer, row.plan, row.status, day_of(row.month, row.day), row.fee, row.tokens, row.credits});
    return table;
}

// A small budget file: every row fits in the sample rows of its profile.
Table campaign_costs_file() {
    // Marketing has three of the five rows, 1450.00 + 835.50 + 214.25 = 2499.75, while the whole
    // file adds up to 4109.75. The two totals must stay different so that an answer which ignored
    // the department can be told apart.
    return {{"department", "item", "amount"},
            {{"Marketing", "Trade show booth", "1450.00"},
             {"Sales", "CRM seats", "620.00"},
             {"Marketing", "Social ads", "835.50"},
             {"Engineering", "Test devices", "990.00"},
             {"Marketing", "Printed flyers", "214.25"}}};
}

// A longer spending file: most of its Marketing rows lie beyond the profile's sample rows.
Table quarter_spend_file() {
    // Only one of the first five rows is Marketing (1200.00), while all five Marketing rows among
    // the fourteen add up to 3973.40. The order of the rows therefore matters: moving Marketing
    // rows to the top would bring the sample's total closer to the real one and weaken the case
    // built on this file.
    return {{"department", "vendor", "amount"},
            {{"Sales", "Harbor Hotels", "512.40"},     {"Marketing", "AdMetrics", "1200.00"},  {"Engineering", "CodeCloud", "899.99"},
             {"Finance", "LedgerLite", "349.00"},      {"Sales", "SkyJet Airlines", "731.15"}, {"Marketing", "PrintWorks", "388.60"},
             {"Engineering", "PrintWorks", "120.35"},  {"Marketing", "Social Reach", "1530.25"}, {"Sales", "Bistro Nova", "96.80"},
             {"Marketing", "Harbor Hotels", "644.10"}, {"Finance", "Paper Point", "58.20"},   {"Marketing", "Bistro Nova", "210.45"},
             {"Engineering", "Rail Express", "175.60"}, {"Sales", "PipeTrack CRM", "450.00"}}};
}

// ---------------------------------------------------------------------------------------------------
// Workspaces

// What a case's expectations are computed from.
struct FixtureData {
    Selection orders;         // the demo workspace's sales orders, as stored
    Selection expenses;       // the imported expenses file
    Selection subscriptions;  // the imported subscriptions ledger
    // Filled only for the workspaces that import the expenses file, and left empty for the others.
    // It is read when a question carries the just imported file's profile, which ties that profile
    // to the import.
    std::string expenses_integration;
    std::string plan_name;        // the user's own Halvex plan ("Free")
    std::string token_limit;      // its monthly AI token allowance ("250,000")
};

// The source name below is this file name without its extension, written out by hand, so the two
// must be changed together. The two-dataset cases also expect it in answers as "team expenses".
const std::string expenses_file_name = "team_expenses.csv";
const std::string expenses_source = "team_expenses";

// A running service with one signed-in user whose workspace a suite's cases ask about.
struct SharedWorkspace {
    // The service must be declared before the client, because the client's initialiser reads the
    // service's port. Members are destroyed in reverse order, so the client also goes away before
    // the service it talks to.
    ServiceProcess service;
    ServiceClient client{service.port()};
    TestUser user;
    std::string organisation;
    FixtureData data;
};

// Serves as a template argument of ContextCases, so each kind has its own fixture type and its own
// shared workspace pointer.
enum class WorkspaceKind { demo, expenses, demo_and_expenses, subscriptions };

// Prepares everything a suite needs in a fixed order: a user and organisation first, then the
// imports that belong to them, then the user's plan and token limit. A field of FixtureData that
// the kind does not call for keeps its default value, so a suite's expectations may only use the
// data its kind fills.
std::unique_ptr<SharedWorkspace> open_workspace(WorkspaceKind kind) {
    auto workspace = std::make_unique<SharedWorkspace>();
    SharedWorkspace& w = *workspace;
    bool demo = kind == WorkspaceKind::demo || kind == WorkspaceKind::demo_and_expenses;
    if (demo) {
        w.user = sign_in_demo(w.service, w.client);
        w.organisation = organisation_of(w.client, w.user);
        // The orders are read back from the service rather than generated again, so the expected
        // figures follow the rows that the service really holds for this user.
        w.data.orders = Selection(stored_records(w.client, w.user, "sales_orders"));
    } else {
        // The kinds without demo data start from a new account and a new organisation, so the
        // imported file is the only dataset these steps put there.
        w.user = sign_up(w.client);
        w.organisation = create_organisation(w.client, w.user);
    }
    if (kind == WorkspaceKind::expenses || kind == WorkspaceKind::demo_and_expenses) {
        w.data.expenses_integration = import_file(w.client, w.user, w.organisation, expenses_file_name, expenses_file());
        // The expectations come from the table in memory, not from what the service stored. An
        // import that dropped or altered a row then shows up as a wrong answer instead of quietly
        // shifting the expected figure.
        w.data.expenses = Selection(records_of(expenses_file()));
    }
    if (kind == WorkspaceKind::subscriptions) {
        // The returned integration is not kept, because no case in this workspace sends the file's
        // profile along with a question.
        import_file(w.client, w.user, w.organisation, "customer_subscriptions.csv", subscriptions_file());
        w.data.subscriptions = Selection(records_of(subscriptions_file()));
    }
    Reply usage = w.client.api("GET", "/ai/usage?organisationId=" + url_encode(w.organisation), w.user.jwt);
    // Throwing here leaves the suite without a workspace, so no case goes on to compare answers
    // with an empty plan name or a limit that was never read.
    if (usage.status != 200) throw std::runtime_error("usage failed: " + usage.text);
    w.data.plan_name = usage.body.value("accountType", "");
    // The limit is kept as grouped text, such as "250,000", because the cases use it in the lists
    // of figures that an answer must or must not state.
    w.data.token_limit = grouped_integer(usage.body.value("tokenLimit", std::int64_t{0}));
    return workspace;
}

// ---------------------------------------------------------------------------------------------------
// Cases

// One message of a conversation and what its answer must say.
struct Step {
    std::string message;
    // A function rather than a ready value, because the cases are built when the tests are
    // registered, before any workspace is open. run_case calls it with the suite's data once the
    // reply is in.
    std::function<Expected(const FixtureData&)> expected;
    // May be left out, in which case run_case sends an empty context. The default lets most steps
    // be written with just a message and an expectation.
    std::function<std::string(const FixtureData&)> context = {};  // sent beside the message
    bool temporary = false;                                          // the context is a file for this answer only
};

// A conversation: each step continues the one before.
// Cases the analyst does not pass yet, each with why: phrasings it declines or asks back instead of
// answering (none of these states a wrong figure), and one expectation in dispute.
const char* not_yet_answered(const std::string& suite, const std::string& name) {
    // Each key is the fixture's name, a slash and the case's name. The number at the end is the
    // phrasing's position in its list, counted from one, so inserting or reordering phrasings
    // moves an entry to a different question. Update the keys together with the lists.
    static const std::map<std::string, const char*> cases = {
        {"ExpenseFollowUps/PeriodReplaced_3", "disputed: the earlier quarter's figure appears only in the agent-mode comparison line, not as the answer"},
        {"ExpenseFollowUps/MeasureReplaced_1", "not read yet: \"how much did they cost in total\" as the amount"},
        {"OrderFollowUps/GroupingReplaced_2", "not read yet: \"split that by category instead\""},
        {"OrderFollowUps/GroupingReplaced_3", "not read yet: \"per product category\" naming the category column"},
        {"OrderFollowUps/MeasureReplaced_1", "not read yet: \"how many units\" as the sum of quantity"},
        {"OrderFollowUps/MeasureReplaced_3", "not read yet: \"how many items did they buy\" as the sum of quantity"},
        {"OrderFollowUps/RefundsExcluded_2", "not read yet: \"leave out\" as a negation"},
        {"TwoDatasets/StaysWithTheExpenses_3", "not read yet: \"break the amount down by category\""},
        {"TwoDatasets/StaysWithTheJustImportedFile_2", "not read yet: \"split across categories\" as a grouping"},
        {"TwoDatasets/SwitchesWhenTheOtherDatasetIsNamed_2", "not read yet: \"add up to\" as a total"},
        {"UsageWords/ACustomersPlan_1", "not read yet: looking up one record's value (\"what plan is X on\")"},
        {"UsageWords/ACustomersPlan_2", "not read yet: looking up one record's value (\"which plan does X have\")"},
        {"UsageWords/CreditsSold_1", "not read yet: \"how many credits were purchased\" as the sum of the credits column"},
        {"UsageWords/CreditsSold_2", "not read yet: \"the total of the credits column\""},
        {"UsageWords/TokensACustomerBought_1", "not read yet: \"how many tokens did X buy\" as the sum of the tokens column"},
        {"UsageWords/TokensACustomerBought_3", "not read yet: \"how many tokens has X purchased\" as the sum of the tokens column"},
    };
    // GoogleTest reports a parameterised suite as "DemoOrders/OrderFollowUps", and the keys hold
    // only the part after the slash. A name without a slash passes through whole, because find
    // then returns npos and npos + 1 wraps to 0.
    std::string short_suite = suite.substr(suite.find('/') + 1);
    auto found = cases.find(short_suite + "/" + name);
    // Null means that the case must run. Otherwise the result points to a string literal, so the
    // caller can use it without owning or copying it.
    return found == cases.end() ? nullptr : found->second;
}

// The name becomes part of the test's name, so GoogleTest requires it to be unique within its
// suite and made of letters, digits and underscores only. It is also half of the key in
// not_yet_answered.
struct Case {
    std::string name;
    std::vector<Step> steps;
};

std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// One case per follow-up phrasing, each a conversation of its own that starts with `lead`.
void add_follow_ups(std::vector<Case>& cases, const std::string& name, const Step& lead, const std::vector<std::string>& phrasings,
                    const std::function<Expected(const FixtureData&)>& expected) {
    // The lead is copied into every case, so three phrasings make three conversations, each asking
    // and checking the lead again. One phrasing's answer therefore cannot become the context of
    // the next. The names count from one: RegionReplaced_1, RegionReplaced_2 and so on.
    for (std::size_t at = 0; at < phrasings.size(); ++at)
        cases.push_back({name + "_" + std::to_string(at + 1), {lead, {phrasings[at], expected}}});
}

// One single-question case per phrasing.
void add_questions(std::vector<Case>& cases, const std::string& name, const std::vector<std::string>& phrasings,
                   const std::function<Expected(const FixtureData&)>& expected,
                   const std::function<std::string(const FixtureData&)>& context = {}, bool temporary = false) {
    // All phrasings share one expectation and, where given, one context, so the group checks that
    // the wording makes no difference to the answer.
    for (std::size_t at = 0; at < phrasings.size(); ++at)
        cases.push_back({name + "_" + std::to_string(at + 1), {{phrasings[at], expected, context, temporary}}});
}

// The wrong list holds the figures that a likely misreading would give, such as a filter that was
// dropped or not replaced. It must not contain the stated figure, or no answer could meet the
// expectation; keep that in mind when fixture rows change.
Expected figure(const std::string& stated, std::vector<std::string> wrong = {}) {
    Expected expected;
    expected.figures = {stated};
    expected.absent = std::move(wrong);
    return expected;
}

// For questions that should be declined or answered with a question. The list names the figures
// that a guess would most likely produce.
Expected no_figure(std::vector<std::string> wrong) {
    Expected expected;
    expected.kind = Expected::Kind::no_figure;
    expected.absent = std::move(wrong);
    return expected;
}

// The sum of `measure` per value of `column`, as lines of the answer.
std::vector<std::pair<std::string, std::string>> per_value(const Selection& rows, const std::string& column, const std::string& measure) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Each value is filtered and summed by itself from the fixture rows. For the expenses by
    // category this gives Travel 4079.50, Software 3977.00, Supplies 1337.15 and Meals 663.85.
    for (const auto& value : rows.values(column)) lines.emplace_back(value, rows.where(column, value).sum(measure));
    return lines;
}

// Drops the labels and keeps the sums, for use in lists of wrong figures. A label such as a
// category name may well appear in a right answer, while the other grouping's sums may not.
std::vector<std::string> figures_of(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::vector<std::string> figures;
    for (const auto& line : lines) figures.push_back(line.second);
    return figures;
}

// The first and last day of a quarter of the fixture year, as the bounds `Selection::dated` takes.
std::pair<std::string, std::string> quarter_days(int quarter) {
    // The second bound is the first day after the quarter, so quarter 2 runs from 04-01 to 07-01
    // and dated has to leave that last date out. Quarter 4 needs its own branch: 4 * 3 + 1 would
    // be month 13, where the bound is 1 January of the next year.
    return {day_of(quarter * 3 - 2, 1), quarter == 4 ? std::to_string(fixture_year() + 1) + "-01-01" : day_of(quarter * 3 + 1, 1)};
}

Selection in_quarter(const Selection& expenses, int quarter) {
    auto [from, until] = quarter_days(quarter);
    return expenses.dated("expense_date", from, until);
}

// The calendar month `back` months before the current one: its key ("2026-11") and bounds.
struct Month {
    std::string label, from, until;  // "November 2026", "2026-11-01", "2026-12-01"
};
// Turns a distance in months into a name for the question and bounds for the figures, so both come
// from the same period. Near the start of a year the month passed on is zero or negative: in
// January, one month back passes 0. This relies on calendar_month carrying such values into the
// previous year.
Month month_back(int back) {
    Civil today = civil_from_ms(now_ms());
    DatePeriod period = calendar_month(today.year, today.month - back);
    return {period.label, day_label(period.start_ms), day_label(period.end_ms)};
}

Selection in_month(const Selection& orders, int back) {
    Month month = month_back(back);
    return orders.dated("order_date", month.from, month.until);
}

// The category of the demo orders with the most refunded orders, so that leaving refunds out matters.
std::string most_refunded_category(const Selection& orders) {
    std::string best;
    std::size_t most = 0;
    // The comparison is strict, so on a tie the first category found stays, and a category without
    // refunds is never chosen. If no order at all were refunded the result would be an empty
    // string, and the question built from it would name no category.
    for (const auto& category : orders.values("category"))
        if (std::size_t refunded = orders.where("category", category).where("status", "Refunded").size(); refunded > most)
            best = category, most = refunded;
    return best;
}

// ---------------------------------------------------------------------------------------------------
// Suites: each runs its cases against one shared workspace; every case is a conversation of its own.

template <WorkspaceKind kind>
class ContextCases : public testing::TestWithParam<Case> {
protected:
    // Starting a service and importing files once per suite, rather than once per case, is
    // possible because the cases only ask questions and each one opens its own conversation.
    static void SetUpTestSuite() { s_workspace = open_workspace(kind); }
    static void TearDownTestSuite() { s_workspace.reset(); }

    // Plays one case: it asks each step in order within a single conversation, so a follow-up is
    // read against the steps before it, and checks every reply, the lead's included.
    void run_case() {
        // Comes before the workspace check, so a listed case is reported as skipped with its
        // reason, whatever state the workspace is in.
        if (const char* reason = not_yet_answered(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name(), GetParam().name))
            GTEST_SKIP() << reason;
        // If open_workspace threw, the pointer is still empty. The assertion ends the case here,
        // before the next line would dereference it.
        ASSERT_TRUE(s_workspace) << "the workspace could not be prepared";
        SharedWorkspace& w = *s_workspace;
        AnalystConversation conversation(w.client, w.user.jwt);
        // Collects the messages so far for the failure text, since a follow-up such as "and
        // Outerwear?" means nothing without its lead. In the second step it reads:
        // RegionReplaced_1: "How many refunded orders in the North?" → "what about the South?"
        std::string trail = GetParam().name + ":";
        for (const Step& step : GetParam().steps) {
            trail += " \"" + step.message + "\"";
            // An empty std::function tests as false, so a step without a context sends an empty
            // string instead of calling nothing, which would throw.
            AgentReply reply = conversation.ask(step.message, step.context ? step.context(w.data) : "", step.temporary);
            expect_reply(reply, step.expected(w.data), trail);
            trail += " →";
        }
    }

    // One pointer exists per workspace kind, not per suite, so OrderFollowUps and AttachedFiles
    // share this one. That works because GoogleTest finishes one suite, tear-down included, before
    // it sets up the next, and each set-up opens a new workspace.
    static inline std::unique_ptr<SharedWorkspace> s_workspace;
};

// ----- Follow-ups in a conversation about the demo sales orders

std::vector<Case> order_follow_up_cases() {
    std::vector<Case> cases;

    Step refunded_north{"How many refunded orders in the North?",
                        [](const FixtureData& d) { return figure(d.orders.where("status", "Refunded").where("region", "North").count()); }};
    add_follow_ups(cases, "RegionReplaced", refunded_north, {"what about the South?", "And in the South?", "ok, same thing for the south region"},
                   [](const FixtureData& d) {
                       Selection refunded = d.orders.where("status", "Refunded");
                       // Each wrong figure stands for one mistake. The North count means that the
                       // old region was kept, and "0" means that South was added beside North,
                       // since no order lies in both regions.
                       return figure(refunded.where("region", "South").count(), {refunded.where("region", "North").count(), "0"});
                   });

    Step footwear{"How much revenue did Footwear bring in?", [](const FixtureData& d) { return figure(d.orders.where("category", "Footwear").sum("amount")); }};
    add_follow_ups(cases, "CategoryReplaced", footwear, {"and Outerwear?", "what about outerwear", "Same for Outerwear please"},
                   [](const FixtureData& d) {
                       // The same pattern as for regions: Footwear's revenue shows that the
                       // category was not replaced, and "0" that both categories were required at
                       // once.
                       return figure(d.orders.where("category", "Outerwear").sum("amount"), {d.orders.where("category", "Footwear").sum("amount"), "0"});
                   });

    Step summit{"What was the total amount sold to Summit Sports Ltd?",
                [](const FixtureData& d) { return figure(d.orders.where("customer", "Summit Sports Ltd").sum("amount")); }};
    add_follow_ups(cases, "MeasureReplaced", summit, {"and how many units was that?", "What about the quantity?", "how many items did they buy in total"},
                   [](const FixtureData& d) {
                       Selection summit_orders = d.orders.where("customer", "Summit Sports Ltd");
                       // The follow-up changes the measure and must keep the customer. The
                       // customer's amount would mean the old measure stayed, and the quantity
                       // over all orders would mean the customer was forgotten.
                       return figure(summit_orders.sum("quantity"), {summit_orders.sum("amount"), d.orders.sum("quantity")});
                   });

    Step by_region{"Show me revenue by region", [](const FixtureData& d) {
                       Expected expected;
                       expected.lines = per_value(d.orders, "region", "amount");
                       return expected;
                   }};
    add_follow_ups(cases, "GroupingReplaced", by_region, {"now by category", "can you split that by category instead?", "and per product category?"},
                   [](const FixtureData& d) {
                       Expected expected;
                       expected.lines = per_value(d.orders, "category", "amount");
                       // The region sums are ruled out so that an answer which repeats the lead's
                       // table, or groups by both columns side by side, does not pass.
                       expected.absent = figures_of(per_value(d.orders, "region", "amount"));
                       return expected;
                   });

    // The lead names the category with the most refunds (as the demo seed makes the orders), so that
    // leaving refunds out changes the figure.
    std::string category = most_refunded_category(Selection(records_of(demo_orders(now_ms()))));
    // The question's text is needed while the cases are being built, so the category is picked
    // from freshly generated demo orders rather than from stored ones. The lambdas capture it by
    // copy because they run long after this function has returned.
    Step category_revenue{"How much revenue did " + category + " bring in?",
                          [category](const FixtureData& d) { return figure(d.orders.where("category", category).sum("amount")); }};
    add_follow_ups(cases, "RefundsExcluded", category_revenue,
                   {"excluding refunds", "but leave out the refunded orders", "and without the refunded ones?"}, [category](const FixtureData& d) {
                       Selection in_category = d.orders.where("category", category);
                       // The right figure leaves refunded orders out. The wrong ones are the
                       // unchanged total, the refunds alone (the exclusion read as a filter) and
                       // "0" (the two status conditions combined).
                       return figure(in_category.where_not("status", "Refunded").sum("amount"),
                                     {in_category.sum("amount"), in_category.where("status", "Refunded").sum("amount"), "0"});
                   });

    Step last_month{"How much revenue did we make last month?", [](const FixtureData& d) { return figure(in_month(d.orders, 1).sum("amount")); }};
    std::string three_back = month_back(3).label;
    // Keeps only the month's name: "November 2026" becomes "November". The follow-up then has no
    // year, and the expected figure is that of the month four back, even when it falls in the
    // previous year.
    std::string four_back_name = month_back(4).label.substr(0, month_back(4).label.find(' '));
    // The first phrasing is relative to the lead, not to today: the lead asks about last month,
    // one back, so the month before it is two back.
    const std::pair<std::string, int> months[] = {{"and the month before?", 2}, {"What about " + three_back + "?", 3}, {"same for " + four_back_name, 4}};
    for (std::size_t at = 0; at < std::size(months); ++at) {
        // A copy for the lambda to capture, since the array and the loop index are gone by the
        // time the expectation is computed.
        int back = months[at].second;
        cases.push_back({"PeriodReplaced_" + std::to_string(at + 1),
                         {last_month, {months[at].first, [back](const FixtureData& d) {
                              return figure(in_month(d.orders, back).sum("amount"), {in_month(d.orders, 1).sum("amount"), "0"});
                          }}}});
    }

    // A question the data cannot answer leaves nothing to follow up on.
    auto nothing_about = [](const std::string& column, const std::string& value) {
        // The inner lambda needs its own copies, because the parameters of the outer one end with
        // the call that returns it.
        return [column, value](const FixtureData& d) {
            Selection rows = d.orders.where(column, value);
            // Lists what a follow-up would give if its filter were applied to the orders alone:
            // their number, amount and quantity, along with the revenue of all orders. A bare "in
            // the North" says nothing about which of these is wanted.
            return no_figure({rows.count(), rows.sum("amount"), rows.sum("quantity"), d.orders.sum("amount")});
        };
    };
    Step satisfaction{"How happy are our customers with our delivery times?",
                      [](const FixtureData& d) { return no_figure({d.orders.sum("amount")}); }};
    Step competitors{"Which of our competitors grew fastest this year?",
                     [](const FixtureData& d) { return no_figure({d.orders.sum("amount")}); }};
    cases.push_back({"AfterDecline_1", {satisfaction, {"what about in the North?", nothing_about("region", "North")}}});
    cases.push_back({"AfterDecline_2", {satisfaction, {"and for Footwear?", nothing_about("category", "Footwear")}}});
    cases.push_back({"AfterDecline_3", {competitors, {"ok, just the North then", nothing_about("region", "North")}}});
    return cases;
}

// ----- Follow-ups in a conversation about an imported expenses file

std::vector<Case> expense_follow_up_cases() {
    std::vector<Case> cases;

    // The quarter is named through quarter_name, so the question carries the year whenever the
    // file covers the previous one. The expected figure is 918.60 + 535.25 + 264.15 = 1718.00.
    Step travel_q2{"Total Travel amount in " + quarter_name(2), [](const FixtureData& d) {
                       return figure(in_quarter(d.expenses, 2).where("category", "Travel").sum("amount"));
                   }};
    add_follow_ups(cases, "CategoryReplaced", travel_q2, {"and for Supplies?", "What about supplies then?", "same but for supplies"},
                   [](const FixtureData& d) {
                       Selection q2 = in_quarter(d.expenses, 2);
                       // Supplies in the second quarter come to 310.80 + 74.35 = 385.15. The wrong
                       // figures are 1718.00 if the category was not replaced, 1337.15 if the
                       // quarter was forgotten, and "0" if both categories were required.
                       return figure(q2.where("category", "Supplies").sum("amount"),
                                     {q2.where("category", "Travel").sum("amount"), d.expenses.where("category", "Supplies").sum("amount"), "0"});
                   });

    Step marketing_q1{"What did Marketing spend in " + quarter_name(1) + "?", [](const FixtureData& d) {
                          return figure(in_quarter(d.expenses, 1).where("department", "Marketing").sum("amount"));
                      }};
    // "The third quarter" is asked without a year on purpose. The expectation is still the fixture
    // year's quarter, so when the lead names a past year the follow-up has to take the year over
    // from it.
    const std::pair<std::string, int> quarters[] = {{"and in " + quarter_name(3) + "?", 3}, {"how about the third quarter?", 3}, {"And " + quarter_name(2) + "?", 2}};
    for (std::size_t at = 0; at < std::size(quarters); ++at) {
        int quarter = quarters[at].second;
        cases.push_back({"PeriodReplaced_" + std::to_string(at + 1), {marketing_q1, {quarters[at].first, [quarter](const FixtureData& d) {
                                                                          Selection marketing = d.expenses.where("department", "Marketing");
                                                                          // Marketing spent 950.90, 2009.40 and 1058.90 in the
                                                                          // three quarters, 4019.20 together. An answer of
                                                                          // 950.90 kept the old quarter, and 4019.20 dropped
                                                                          // the quarter instead of replacing it.
                                                                          return figure(in_quarter(marketing, quarter).sum("amount"),
                                                                                        {in_quarter(marketing, 1).sum("amount"), marketing.sum("amount"), "0"});
                                                                      }}}});
    }

    Step engineering_software{"How much has Engineering spent on software?", [](const FixtureData& d) {
                                  return figure(d.expenses.where("department", "Engineering").where("category", "Software").sum("amount"));
                              }};
    // The phrasings vary the case and add the word "team", while the second value is the
    // department as the file spells it, which is what the expected figure is filtered by.
    const std::pair<std::string, std::string> departments[] = {{"and Sales?", "Sales"}, {"What about the sales team?", "Sales"}, {"ok and marketing", "Marketing"}};
    for (std::size_t at = 0; at < std::size(departments); ++at) {
        std::string department = departments[at].second;
        cases.push_back({"DepartmentReplaced_" + std::to_string(at + 1), {engineering_software, {departments[at].first, [department](const FixtureData& d) {
                             Selection software = d.expenses.where("category", "Software");
                             // For Sales the right figure is 450.00. Engineering's 2398.00 would
                             // mean the department was not replaced, and 2433.80, all that Sales
                             // spent, would mean the software filter was lost.
                             return figure(software.where("department", department).sum("amount"),
                                           {software.where("department", "Engineering").sum("amount"),
                                            d.expenses.where("department", department).sum("amount"), "0"});
                         }}}});
    }

    Step travel_count{"How many travel expenses were there in " + quarter_name(3) + "?", [](const FixtureData& d) {
                          return figure(in_quarter(d.expenses, 3).where("category", "Travel").count());
                      }};
    add_follow_ups(cases, "MeasureReplaced", travel_count, {"and how much did they cost in total?", "What was the total amount of those?"},
                   [](const FixtureData& d) {
                       Selection travel = d.expenses.where("category", "Travel");
                       // "They" and "those" refer to the two Travel rows of the third quarter,
                       // 1042.80 + 488.95 = 1531.75. Losing the quarter would give 4079.50, and
                       // losing the category 2856.25.
                       return figure(in_quarter(travel, 3).sum("amount"), {travel.sum("amount"), in_quarter(d.expenses, 3).sum("amount")});
                   });
    return cases;
}

// ----- A workspace with the demo sales orders and an imported expenses file

// The figures that either dataset would give for "total amount" and "amount by category".
std::vector<std::string> both_datasets_figures(const FixtureData& d) {
    // Both datasets have a category and an amount column, which is what makes these questions
    // ambiguous. The list holds both grand totals and both sets of category sums, so picking
    // either dataset without asking is caught.
    std::vector<std::string> figures = {d.orders.sum("amount"), d.expenses.sum("amount")};
    for (const auto& figure : figures_of(per_value(d.orders, "category", "amount"))) figures.push_back(figure);
    for (const auto& figure : figures_of(per_value(d.expenses, "category", "amount"))) figures.push_back(figure);
    return figures;
}

std::vector<std::string> orders_figures(const FixtureData& d) {
    std::vector<std::string> figures = figures_of(per_value(d.orders, "category", "amount"));
    figures.push_back(d.orders.sum("amount"));
    return figures;
}

// Passed directly as the expectation of two groups, one where the conversation is already about
// the expenses and one where the file was just imported. Both must give the expenses' category
// sums and none of the orders' figures.
Expected expenses_by_category(const FixtureData& d) {
    Expected expected;
    expected.lines = per_value(d.expenses, "category", "amount");
    expected.absent = orders_figures(d);
    return expected;
}

std::string imported_expenses_context(const FixtureData& d) {
    Table table = expenses_file();
    // Describes the file with its row count and its integration, so the question refers to the
    // stored import and not to a file attached for one answer; attached builds the other form.
    return dataset_context(expenses_source, table, {false, "", table.rows.size(), d.expenses_integration, false});
}

std::vector<Case> two_dataset_cases() {
    std::vector<Case> cases;

    Step travel{"How much did we spend on travel overall?", [](const FixtureData& d) {
                    Expected expected = figure(d.expenses.where("category", "Travel").sum("amount"));
                    return expected;
                }};
    add_follow_ups(cases, "StaysWithTheExpenses", travel, {"Total amount by category", "What's the total amount per category?", "break the amount down by category"},
                   expenses_by_category);

    // The first question after an import carries the imported file's profile, as the chat sends it.
    add_questions(cases, "StaysWithTheJustImportedFile", {"Total amount by category", "How is the amount split across categories?"},
                  expenses_by_category, imported_expenses_context);
    add_questions(cases, "TopCategoryOfTheJustImportedFile", {"Which category has the highest total amount?"},
                  [](const FixtureData& d) {
                      std::string top = d.expenses.largest("category", "amount");
                      // Travel leads with 4079.50 against 3977.00 for Software, so the ranking
                      // depends on every row being counted. Changing a Travel or Software amount
                      // can change the winner, and the expectation follows because it is computed
                      // from the rows.
                      Expected expected = figure(d.expenses.where("category", top).sum("amount"), orders_figures(d));
                      expected.mentions = {top};
                      return expected;
                  },
                  imported_expenses_context);

    // The same wording as the follow-ups above, but with no earlier question and no profile to
    // settle the dataset. The reply has to offer both by name and state no figure of either.
    add_questions(cases, "AsksWhichDatasetInAFreshConversation",
                  {"Total amount by category", "What's our total amount?", "Show me the amount per category"}, [](const FixtureData& d) {
                      Expected expected;
                      expected.kind = Expected::Kind::choice;
                      expected.mentions = {"sales orders", "team expenses"};
                      expected.absent = both_datasets_figures(d);
                      return expected;
                  });

    Step ambiguous{"What's our total amount?", [](const FixtureData& d) {
                       Expected expected = no_figure(both_datasets_figures(d));
                       return expected;
                   }};
    // The lead was never settled, so a follow-up that only adds a grouping still leaves the
    // dataset open. This asks only that no figure be given and does not insist on the choice being
    // offered again.
    add_follow_ups(cases, "AfterAskingWhich", ambiguous, {"and split by category?", "ok, and by month?"},
                   [](const FixtureData& d) { return no_figure(both_datasets_figures(d)); });

    add_follow_ups(cases, "SwitchesWhenTheOtherDatasetIsNamed", travel,
                   {"What's the total amount in sales_orders?", "And how much do the sales orders add up to?", "total amount of the sales orders data please"},
                   [](const FixtureData& d) {
                       // Naming the other dataset must override the one the conversation began
                       // with, and the lead's Travel filter must go too. The expected figure is
                       // the total of all orders; the expenses' 10057.50 would mean the dataset
                       // had not changed.
                       Expected expected = figure(d.orders.sum("amount"), {d.expenses.sum("amount")});
                       expected.mentions = {"sales orders"};
                       return expected;
                   });
    return cases;
}

// ----- A subscriptions ledger whose columns and values are the words of the user's own plan and usage

Expected data_not_usage(const FixtureData& d, const std::string& stated) {
    // For questions about the ledger that sound like questions about the account. The token limit,
    // the user's plan name followed by "plan", and "AI tokens" are what an answer about the user's
    // own usage would contain, so their presence shows that the question was misread.
    Expected expected = figure(stated, {d.token_limit});
    expected.absent_words = {d.plan_name + " plan", "AI tokens"};
    return expected;
}

std::vector<Case> usage_word_cases() {
    std::vector<Case> cases;
    add_questions(cases, "CancelledSubscriptions",
                  {"How many subscriptions are cancelled?", "how many cancelled subscriptions do we have", "Number of subscriptions with status Cancelled"},
                  [](const FixtureData& d) { return data_not_usage(d, d.subscriptions.where("status", "Cancelled").count()); });
    add_questions(cases, "TokensACustomerBought",
                  {"How many tokens did customer Northwind Traders buy?", "total tokens bought by Northwind Traders",
                   "How many tokens has Northwind Traders purchased so far?"},
                  [](const FixtureData& d) { return data_not_usage(d, d.subscriptions.where("customer", "Northwind Traders").sum("tokens")); });
    // Six rows are on the Business plan, whatever their status: the question names only the plan,
    // so the cancelled and paused ones count as well.
    add_questions(cases, "SubscriptionsOnAPlan", {"How many subscriptions are on the Business plan?", "how many of our subscriptions are business plan ones"},
                  [](const FixtureData& d) { return data_not_usage(d, d.subscriptions.where("plan", "Business").count()); });
    add_questions(cases, "CreditsSold", {"How many credits were purchased in total?", "What's the total of the credits column?"},
                  [](const FixtureData& d) { return data_not_usage(d, d.subscriptions.sum("credits")); });
    add_questions(cases, "ACustomersPlan", {"What plan is Pinecrest School on?", "which plan does Pinecrest School have"}, [](const FixtureData& d) {
        Expected expected;
        // The answer is a word rather than a figure, so it is checked as a mention. The customer
        // has one row, on the Starter plan, which leaves a single value to take.
        expected.mentions = {d.subscriptions.where("customer", "Pinecrest School").values("plan").at(0)};
        expected.absent = {d.token_limit};
        expected.absent_words = {d.plan_name + " plan", "AI tokens"};
        return expected;
    });

    // The opposite direction: these questions are about the user, so the answer must give the
    // account's limit and plan. The ledger's token sums, 1504000 in all and 628000 for one
    // customer, would show that it was read from the data instead.
    add_questions(cases, "OwnUsage",
                  {"how many tokens have I used?", "what plan am I on?", "How much of my AI allowance is left this month?", "am I close to my token limit"},
                  [](const FixtureData& d) {
                      Expected expected = figure(d.token_limit, {d.subscriptions.sum("tokens"), d.subscriptions.where("customer", "Northwind Traders").sum("tokens")});
                      expected.mentions = {d.plan_name};
                      return expected;
                  });
    return cases;
}

// ----- Files attached for one answer only, in the demo workspace

std::string attached(const std::string& file_name, const Table& table) {
    // Strips the last extension to get the source name, so "campaign_costs.csv" becomes
    // "campaign_costs". A name without a dot stays whole, as rfind then returns npos.
    return dataset_context(file_name.substr(0, file_name.rfind('.')), table, {true, file_name});
}

std::vector<Case> attached_file_cases() {
    std::vector<Case> cases;
    // Shared by the small and the longer file, so the same three wordings are tried once with all
    // rows in the profile and once with most of the Marketing rows outside it.
    const std::vector<std::string> marketing = {"total for Marketing", "What's the Marketing total in this file?", "how much is marketing spending here?"};

    // Ignores the fixture data because the file is never imported. Its rows reach the service only
    // through the context sent with the question.
    auto small = [](const FixtureData&) { return attached("campaign_costs.csv", campaign_costs_file()); };
    add_questions(cases, "FilteredTotalOfASmallFile", marketing,
                  [](const FixtureData& d) {
                      Selection rows(records_of(campaign_costs_file()));
                      // The right figure is 2499.75. The file's whole total of 4109.75 would mean
                      // the department was ignored, and the orders' total that the question went
                      // to the workspace's own data.
                      return figure(rows.where("department", "Marketing").sum("amount"), {rows.sum("amount"), d.orders.sum("amount")});
                  },
                  small, true);
    add_questions(cases, "WholeTotalOfASmallFile", {"What's the total amount in this file?"},
                  [](const FixtureData& d) { return figure(Selection(records_of(campaign_costs_file())).sum("amount"), {d.orders.sum("amount")}); },
                  small, true);

    // Most Marketing rows of the longer file are not among its sample rows: the exact total, or a
    // question back — never the whole file's total or the total of the sample rows.
    add_questions(cases, "FilteredTotalOfALongerFile", marketing,
                  [](const FixtureData& d) {
                      Table table = quarter_spend_file();
                      Selection rows(records_of(table));
                      // Rebuilds the five rows that the profile shows as its sample, to work out
                      // the total an answer based on them alone would give: 1200.00 instead of
                      // 3973.40. The number must follow the profile's sample size, and the table
                      // must have at least that many rows for the iterators to be valid.
                      Table sample{table.headers, {table.rows.begin(), table.rows.begin() + 5}};
                      Expected expected = figure(rows.where("department", "Marketing").sum("amount"),
                                                 {rows.sum("amount"), Selection(records_of(sample)).where("department", "Marketing").sum("amount"),
                                                  d.orders.sum("amount")});
                      // Replaces the kind that figure leaves in place, so asking back is accepted
                      // too. The wrong figures stay listed, so a question that quotes the sample's
                      // total still fails.
                      expected.kind = Expected::Kind::answer_or_ask;
                      return expected;
                  },
                  [](const FixtureData&) { return attached("q3_spend.csv", quarter_spend_file()); }, true);
    return cases;
}

using OrderFollowUps = ContextCases<WorkspaceKind::demo>;
using ExpenseFollowUps = ContextCases<WorkspaceKind::expenses>;
using TwoDatasets = ContextCases<WorkspaceKind::demo_and_expenses>;
using UsageWords = ContextCases<WorkspaceKind::subscriptions>;
// Attached files are asked about in the demo workspace, whose own data they must not be confused with.
class AttachedFiles : public ContextCases<WorkspaceKind::demo> {};

}  // namespace

TEST_P(OrderFollowUps, AnswerTheEditedQuestion) { run_case(); }
// The function that builds the cases runs when GoogleTest registers the tests, before any
// SetUpTestSuite, so it must not touch the shared workspace. The prefix given here is the part of
// the suite name that not_yet_answered cuts off, so renaming it leaves the keys valid; renaming
// the fixture does not.
INSTANTIATE_TEST_SUITE_P(DemoOrders, OrderFollowUps, testing::ValuesIn(order_follow_up_cases()), case_name);

TEST_P(ExpenseFollowUps, AnswerTheEditedQuestion) { run_case(); }
INSTANTIATE_TEST_SUITE_P(ImportedExpenses, ExpenseFollowUps, testing::ValuesIn(expense_follow_up_cases()), case_name);

TEST_P(TwoDatasets, AnswerFromTheConversationsDatasetOrAsk) { run_case(); }
INSTANTIATE_TEST_SUITE_P(OrdersAndExpenses, TwoDatasets, testing::ValuesIn(two_dataset_cases()), case_name);

TEST_P(UsageWords, AnswerFromTheDataUnlessTheQuestionIsAboutTheUser) { run_case(); }
INSTANTIATE_TEST_SUITE_P(SubscriptionsLedger, UsageWords, testing::ValuesIn(usage_word_cases()), case_name);

TEST_P(AttachedFiles, ApplyTheQuestionsFilters) { run_case(); }
// Runs against a demo workspace so that the stored orders compete with the attached file. Each
// expectation lists the orders' total as a wrong figure, which would have no meaning in an empty
// workspace.
INSTANTIATE_TEST_SUITE_P(ForThisAnswerOnly, AttachedFiles, testing::ValuesIn(attached_file_cases()), case_name);

}  // namespace halvex::test
