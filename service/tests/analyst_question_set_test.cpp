/*
 * Checks the analyst on a broad set of questions and conversations, with the expected figures
 * recomputed from the raw rows instead of taken from the engine. Tables of orders, tickets,
 * expenses and subscriptions are built once and turned into dataset sources for the analyst, while
 * Rows selects and adds up the same cells by plain string and number handling. Single questions go
 * through ask and judge, which sorts them into correct, wrong or asked back. Multi-turn tests use
 * Conversation, which carries the focus kept from one answer into the next question. The date
 * windows in the cases are literals, so they hold just for the pinned clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "agent/chat/analyst.h"
#include "agent/chat/conversation_focus.h"
#include "agent/understanding/date_period.h"
#include "core/figure_format.h"
#include "crypto/base64.h"
#include "seed/demo_irregularities.h"
#include "seed/demo_orders.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z: "last month" is February 2026.
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

// Turns raw text cells into a typed dataset. Each cell is parsed by itself, and a column's kind is
// the one most of its filled cells have, so a few odd cells don't change it.
DatasetSource source_of(const std::string& name, const Table& table) {
    DatasetSource source;
    source.name = name;
    source.type = "csv";
    source.columns = table.headers;
    // One tally per header, indexed by cell position, so a row must not have more cells than there
    // are headers.
    std::vector<std::map<DatasetValue::Kind, int>> kinds(table.headers.size());
    for (const auto& cells : table.rows) {
        std::vector<DatasetValue> row;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            row.push_back(parse_dataset_value(cells[c]));
            // Empty cells don't vote: closed_at is blank for open tickets and still has to come
            // out as a date column.
            if (row.back().present()) ++kinds[c][row.back().kind];
        }
        source.rows.push_back(row);
    }
    for (const auto& counts : kinds) {
        // A column without a filled cell stays missing. On a tie the kind that comes first in the
        // enum wins, because the map is sorted and a later one has to be strictly larger.
        DatasetValue::Kind best = DatasetValue::Kind::missing;
        int most = 0;
        for (const auto& [kind, count] : counts)
            if (count > most) most = count, best = kind;
        source.column_kinds.push_back(best);
    }
    // The total equals the rows held, so the dataset counts as complete and answers need no note
    // about partial data.
    source.total_rows = source.rows.size();
    return source;
}

// Support tickets: other column names and kinds than the orders (two dates, an open ticket has no close date).
Table tickets() {
    // Everything is derived from the row number, so the figures are the same on each run. The
    // different cycle lengths (3 channels, 4 priorities, blocks of 3 per agent) mix the columns:
    // High or Urgent tickets by Phone are rows 7 and 10 of every 12, 26 in all.
    Table table{{"ticket_id", "opened_at", "closed_at", "priority", "agent", "channel", "status", "satisfaction"}, {}};
    const char* priorities[] = {"Low", "Medium", "High", "Urgent"};
    const char* agents[] = {"Maya Chen", "Tom Okafor", "Lena Fischer", "Ravi Patel"};
    const char* channels[] = {"Email", "Phone", "Chat"};
    for (int i = 0; i < 160; ++i) {
        int month = 10 + i / 40;  // 40 tickets a month from October 2025 to January 2026, then spread into 2026
        int year = month > 12 ? 2026 : 2025;
        if (month > 12) month -= 12;
        // Overrides month and year for the last 40 tickets: 120 to 135 fall in January, 136 to 151
        // in February and 152 to 159 in March, giving 16, 16 and 8. October to December keep 40
        // each.
        if (i >= 120) month = 1 + (i - 120) / 16, year = 2026;  // Jan..Mar 2026
        // Since i * 7 wraps at 28, the day is 1, 8, 15 or 22. It moves in step with the priority,
        // so Low tickets are opened on the 1st and Urgent ones on the 22nd.
        int day = 1 + (i * 7) % 28;
        char opened[16], closed[16];
        std::snprintf(opened, sizeof opened, "%04d-%02d-%02d", year, month, day);
        // One ticket in five is open, 32 of 160. Just these lack a close date; a Pending ticket
        // has one.
        bool open = i % 5 == 0;
        // The close date is one to three days after opening, at most the 25th, so a ticket closes
        // in the month it was opened.
        std::snprintf(closed, sizeof closed, "%04d-%02d-%02d", year, month, std::min(28, day + 1 + i % 3));
        // Blank for open tickets and for every seventh row: 32 + 23 - 5 counted twice = 50 blanks.
        // Open tickets take the multiples of 5, so the scores that remain run from 2 to 5.
        std::string satisfaction = open || i % 7 == 0 ? "" : std::to_string(1 + i % 5);
        table.rows.push_back({"T-" + std::to_string(1000 + i), opened, open ? "" : closed, priorities[i % 4], agents[(i / 3) % 4],
                              channels[i % 3], open ? "Open" : (i % 11 == 0 ? "Pending" : "Closed"), satisfaction});
    }
    return table;
}

Table orders_table() {
    // The orders are generated relative to the pinned clock, and the irregularities are then added
    // to the same table. The analyst and the expected figures both read the result, so they see
    // the same gaps.
    Table table = demo_orders(now);
    add_demo_irregularities(table);
    return table;
}

const Table& orders() {
    // Built on first use and kept until the program ends. Rows holds a reference to the table, so
    // a temporary here would leave it dangling.
    static const Table table = orders_table();
    return table;
}
const Table& ticket_rows() {
    static const Table table = tickets();
    return table;
}

OrganisationRecords workspace_records() { return {{source_of("sales_orders", orders()), source_of("support_tickets", ticket_rows())}}; }

AnalystAnswer ask(const std::string& question, const nlohmann::json& previous = nullptr) {
    // Parsing all cells is done once for the whole question set. Being static, the records can be
    // used in the lambda without a capture.
    static const OrganisationRecords records = workspace_records();
    AnalystWorkspace workspace{.records = [] { return records; }, .workspace_context = [] { return nlohmann::json(); }, .usage = [] { return nlohmann::json(); }};
    SilentObserver observer;
    return *run_analyst({question, now, false, 6, "", previous}, workspace, observer);
}

// Column access and row selection for expected figures, written independently of the analyst.
struct Rows {
    // Just a reference, so the table must outlive the view; the accessors above and below hand out
    // static tables for this reason.
    const Table& table;
    // Indices into table.rows, in table order, so filtering copies no cells.
    std::vector<std::size_t> rows;

    static Rows all(const Table& table) {
        Rows r{table, {}};
        for (std::size_t i = 0; i < table.rows.size(); ++i) r.rows.push_back(i);
        return r;
    }
    // The name must be an exact header: an unknown one gives an index past the last column, which
    // cell would then use.
    std::size_t col(const std::string& name) const {
        return static_cast<std::size_t>(std::find(table.headers.begin(), table.headers.end(), name) - table.headers.begin());
    }
    const std::string& cell(std::size_t row, const std::string& name) const { return table.rows[row][col(name)]; }
    // The predicate receives the index in the table, not the position in this view. That is why a
    // case can call O().cell(r, ...) on a fresh view. Each call returns a new view, so chained
    // filters combine as "and".
    Rows where(const std::function<bool(std::size_t)>& keep) const {
        Rows r{table, {}};
        for (std::size_t row : rows)
            if (keep(row)) r.rows.push_back(row);
        return r;
    }
    // Compares the raw text, case included. An empty value selects the blank cells, which is how
    // "have no region" is counted.
    Rows is(const std::string& name, const std::string& value) const {
        return where([&](std::size_t row) { return cell(row, name) == value; });
    }
    // Blank cells are kept, since they differ from the value too. "How many orders outside the
    // North?" therefore expects orders without a region to be counted.
    Rows not_is(const std::string& name, const std::string& value) const {
        return where([&](std::size_t row) { return cell(row, name) != value; });
    }
    // Rows whose date (first 10 characters) lies in [from, to), both "YYYY-MM-DD".
    Rows dated(const std::string& name, const std::string& from, const std::string& to) const {
        // Zero-padded dates sort as text in calendar order, so no date parsing is needed. Blank
        // dates are left out, and the end day is exclusive: a window up to 10 March is written
        // with "2026-03-11".
        return where([&](std::size_t row) {
            std::string day = cell(row, name).substr(0, 10);
            return !day.empty() && day >= from && day < to;
        });
    }
    double count() const { return static_cast<double>(rows.size()); }
    // Blank cells are skipped, because std::stod throws on an empty string. Any other cell in the
    // column must start with a number.
    double sum(const std::string& name) const {
        double total = 0;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) total += std::stod(cell(row, name));
        return total;
    }
    // Divides by the filled cells, not by the rows: scores of 4, blank and 2 average 3. Without a
    // filled cell the result is 0 instead of a division by zero.
    double average(const std::string& name) const {
        double total = 0, n = 0;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) total += std::stod(cell(row, name)), ++n;
        return n == 0 ? 0 : total / n;
    }
    double extreme(const std::string& name, bool highest) const {
        // Starts beyond any figure in the tables so that the first filled cell replaces it. With
        // no filled cell this start value is returned, so callers need at least one.
        double best = highest ? -1e300 : 1e300;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) best = highest ? std::max(best, std::stod(cell(row, name))) : std::min(best, std::stod(cell(row, name)));
        return best;
    }
    // Blank is not counted as a value, so orders without a customer add nothing to the number of
    // customers.
    double distinct(const std::string& name) const {
        std::set<std::string> seen;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) seen.insert(cell(row, name));
        return static_cast<double>(seen.size());
    }
    // The group with the largest (or smallest) count or sum: its label.
    std::string leader(const std::string& by, const std::string& measure, bool highest = true) const {
        // An empty measure counts rows, otherwise the column is summed. Rows without a label form
        // no group, so a blank region can't be the leader.
        std::map<std::string, double> groups;
        for (std::size_t row : rows)
            if (!cell(row, by).empty()) groups[cell(row, by)] += measure.empty() ? 1 : std::stod(cell(row, measure));
        // Needs at least one labelled row, as the best entry is dereferenced at the end. Equal
        // groups go to the label first in alphabetical order, because the comparison is strict and
        // the map is sorted.
        auto best = groups.begin();
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (highest ? it->second > best->second : it->second < best->second) best = it;
        return best->first;
    }
    // The view must not be empty and each measure cell must hold a number. On equal figures the
    // earlier row stays.
    std::string top_record(const std::string& measure, const std::string& label) const {
        std::size_t best = rows.front();
        for (std::size_t row : rows)
            if (std::stod(cell(row, measure)) > std::stod(cell(best, measure))) best = row;
        return cell(best, label);
    }
};

// Each call gives a fresh view of the full table, so filters from one expectation can't leak into
// another.
Rows O() { return Rows::all(orders()); }
Rows T() { return Rows::all(ticket_rows()); }

// One decimal, as the answer is expected to show it: 12 pending tickets of 160 give "7.5%". The
// whole must not be zero.
std::string percent(double part, double whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", part / whole * 100);
    return text;
}

// Asked back is kept apart from wrong because they weigh differently: a needless question back is
// reported, while a wrong figure fails the test.
enum class Outcome { correct, wrong, asked_back };

// What a question must produce: a figure (as the answer's first metric shows it), the label leading a
// ranking, a record, or a question back.
struct Expected {
    enum Kind { figure, leader, record, ask } kind;
    std::string text;
};
// Figures are compared as text, so rounding and thousands separators come from the formatter and a
// value has to match as it is displayed, not bit for bit.
Expected figure(double value) { return {Expected::figure, grouped_number(value)}; }
Expected count(double value) { return {Expected::figure, grouped_integer(static_cast<std::int64_t>(value))}; }
Expected share(double part, double whole) { return {Expected::figure, percent(part, whole)}; }
Expected leader(const std::string& label) { return {Expected::leader, label}; }
Expected record(const std::string& label) { return {Expected::record, label}; }
Expected asked() { return {Expected::ask, ""}; }

struct Case {
    std::string question;
    // A function rather than a value, so the figure is computed when the case is judged, and again
    // for the message if it turns out wrong.
    std::function<Expected()> expected;
    std::string after = {};  // a question asked first in the same conversation (follow-ups)
};

// Runs the optional first question, then the case itself on the query that question left behind.
// Whether a figure was given is decided before its value: a missing figure is never wrong, and a
// figure where a question back was due always is.
Outcome judge(const Case& c, std::string& detail) {
    nlohmann::json previous;
    if (!c.after.empty()) previous = ask(c.after).query;
    AnalystAnswer answer = ask(c.question, previous);
    Expected expected = c.expected();
    detail = answer.markdown.substr(0, 400);
    // An answer counts as given when it has at least one component. Asked-back and declined
    // replies have none, so both land in the same branch.
    bool answered = answer.rich_response.is_object() && answer.rich_response.contains("components") && !answer.rich_response["components"].empty();
    if (!answered) return expected.kind == Expected::ask ? Outcome::correct : Outcome::asked_back;
    // Past this point the kind is figure, leader or record, which the switch handles one by one.
    if (expected.kind == Expected::ask) return Outcome::wrong;
    const nlohmann::json& first = answer.rich_response["components"][0];
    switch (expected.kind) {
        case Expected::figure: return first.value("value", "") == expected.text ? Outcome::correct : Outcome::wrong;
        case Expected::leader: {
            // Checks the type before the data, since another kind of component may have no data
            // points. The first point has to be the leader, so a chart in another order fails even
            // if its figures are right.
            if (first["type"] != "chart" || first["data"].empty()) return Outcome::wrong;
            return first["data"][0]["label"] == expected.text ? Outcome::correct : Outcome::wrong;
        }
        case Expected::record: {
            // Just the first line is searched, so a record listed further down doesn't count. The
            // closing bold mark must follow the id directly, which keeps an id from matching a
            // longer one that begins with it.
            std::string headline = answer.markdown.substr(0, answer.markdown.find('\n'));
            return headline.find(expected.text + "**") != std::string::npos ? Outcome::correct : Outcome::wrong;
        }
        default: return Outcome::wrong;
    }
}

}  // namespace

// Judges each question and fails just for wrong answers, so the analyst may decline a phrasing but
// may not invent a figure. The last cases are the reverse: misspelt values, unknown terms and
// requests for something other than a figure must get no figure at all.
TEST(AnalystQuestionSetTest, NoWrongFiguresOnTheQuestionSet) {
    // "Last month" for the pinned clock, with the end day exclusive. Cases that use these strings
    // capture them by copy.
    const std::string feb_from = "2026-02-01", feb_to = "2026-03-01";
    // The windows fix how dates are read on 10 March 2026. A period named without a year is the
    // latest one that has begun, so Q2 and November mean 2025. "Last 3 months" is the three whole
    // months before March, while "last 30 days" includes today: 20 days from 9 February plus 10 in
    // March. "Last week" is Monday 2 to Sunday 8 March. Periods still running end with today.
    std::vector<Case> cases = {
        // Counts, filters, negations and empties
        {"How many orders do we have?", [] { return count(O().count()); }},
        {"How many orders last month?", [=] { return count(O().dated("order_date", feb_from, feb_to).count()); }},
        {"How many orders have no region?", [] { return count(O().is("region", "").count()); }},
        {"How many orders with an empty region?", [] { return count(O().is("region", "").count()); }},
        {"How many orders have a region?", [] { return count(O().not_is("region", "").count()); }},
        {"How many orders from the North region?", [] { return count(O().is("region", "North").count()); }},
        {"How many orders outside the North?", [] { return count(O().not_is("region", "North").count()); }},
        {"Number of orders excluding North", [] { return count(O().not_is("region", "North").count()); }},
        {"How many orders not in the East region?", [] { return count(O().not_is("region", "East").count()); }},
        {"How many orders from North or South?", [] { return count(O().where([](std::size_t r) { return O().cell(r, "region") == "North" || O().cell(r, "region") == "South"; }).count()); }},
        {"Count of orders for Summit Sports Ltd", [] { return count(O().is("customer", "Summit Sports Ltd").count()); }},
        {"How many Footwear orders?", [] { return count(O().is("category", "Footwear").count()); }},
        {"How many orders other than Footwear?", [] { return count(O().not_is("category", "Footwear").count()); }},
        {"How many orders over 1000?", [] { return count(O().where([](std::size_t r) { return std::stod(O().cell(r, "amount")) > 1000; }).count()); }},
        {"How many orders with amount under 200?", [] { return count(O().where([](std::size_t r) { return std::stod(O().cell(r, "amount")) < 200; }).count()); }},
        {"How many orders with quantity at least 10?", [] { return count(O().where([](std::size_t r) { return std::stod(O().cell(r, "quantity")) >= 10; }).count()); }},
        {"How many orders with quantity between 5 and 8?", [] { return count(O().where([](std::size_t r) { double q = std::stod(O().cell(r, "quantity")); return q >= 5 && q <= 8; }).count()); }},
        {"How many orders with a product containing pack?", [] { return count(O().where([](std::size_t r) { std::string p = O().cell(r, "product"); std::transform(p.begin(), p.end(), p.begin(), ::tolower); return p.find("pack") != std::string::npos; }).count()); }},
        {"How many North orders in February 2026?", [=] { return count(O().is("region", "North").dated("order_date", feb_from, feb_to).count()); }},
        // Distinct counts
        {"How many different customers?", [] { return count(O().distinct("customer")); }},
        {"How many customers did we have last month?", [=] { return count(O().dated("order_date", feb_from, feb_to).distinct("customer")); }},
        {"How many distinct products were sold in the North?", [] { return count(O().is("region", "North").distinct("product")); }},
        // Sums, averages, extremes
        {"What was the total revenue last month?", [=] { return figure(O().dated("order_date", feb_from, feb_to).sum("amount")); }},
        {"Total amount of North orders", [] { return figure(O().is("region", "North").sum("amount")); }},
        {"Sum of quantity in January", [] { return figure(O().dated("order_date", "2026-01-01", "2026-02-01").sum("quantity")); }},
        {"What is the average order amount?", [] { return figure(O().average("amount")); }},
        {"Average quantity of Footwear orders", [] { return figure(O().is("category", "Footwear").average("quantity")); }},
        {"What is the highest amount?", [] { return figure(O().extreme("amount", true)); }},
        {"What is the lowest unit price?", [] { return figure(O().extreme("unit_price", false)); }},
        {"Maximum quantity last month", [=] { return figure(O().dated("order_date", feb_from, feb_to).extreme("quantity", true)); }},
        {"Revenue excluding Summit Sports Ltd", [] { return figure(O().not_is("customer", "Summit Sports Ltd").sum("amount")); }},
        // Time windows
        {"How many orders in Q4 2025?", [] { return count(O().dated("order_date", "2025-10-01", "2026-01-01").count()); }},
        {"How many orders in the fourth quarter of 2025?", [] { return count(O().dated("order_date", "2025-10-01", "2026-01-01").count()); }},
        {"Revenue in Q2", [] { return figure(O().dated("order_date", "2025-04-01", "2025-07-01").sum("amount")); }},
        {"How many orders in H2 2025?", [] { return count(O().dated("order_date", "2025-07-01", "2026-01-01").count()); }},
        {"How many orders in 2025?", [] { return count(O().dated("order_date", "2025-01-01", "2026-01-01").count()); }},
        {"How many orders between April and June?", [] { return count(O().dated("order_date", "2025-04-01", "2025-07-01").count()); }},
        {"Revenue from October to December 2025", [] { return figure(O().dated("order_date", "2025-10-01", "2026-01-01").sum("amount")); }},
        {"How many orders since December?", [] { return count(O().dated("order_date", "2025-12-01", "2026-03-11").count()); }},
        {"How many orders from 2025-11-01 to 2025-11-15?", [] { return count(O().dated("order_date", "2025-11-01", "2025-11-16").count()); }},
        {"How many orders on 2026-02-03?", [] { return count(O().dated("order_date", "2026-02-03", "2026-02-04").count()); }},
        {"How many orders last quarter?", [] { return count(O().dated("order_date", "2025-10-01", "2026-01-01").count()); }},
        {"How many orders this year?", [] { return count(O().dated("order_date", "2026-01-01", "2026-03-11").count()); }},
        {"How many orders last year?", [] { return count(O().dated("order_date", "2025-01-01", "2026-01-01").count()); }},
        {"Revenue year to date", [] { return figure(O().dated("order_date", "2026-01-01", "2026-03-11").sum("amount")); }},
        {"How many orders in the last 3 months?", [] { return count(O().dated("order_date", "2025-12-01", "2026-03-01").count()); }},
        {"How many orders in the last 30 days?", [] { return count(O().dated("order_date", "2026-02-09", "2026-03-11").count()); }},
        {"How many orders last week?", [] { return count(O().dated("order_date", "2026-03-02", "2026-03-09").count()); }},
        {"How many orders in March 2025?", [] { return count(O().dated("order_date", "2025-03-01", "2025-04-01").count()); }},
        {"How many orders in November?", [] { return count(O().dated("order_date", "2025-11-01", "2025-12-01").count()); }},
        // Groupings, rankings, shares, records
        {"Orders by region", [] { return leader(O().leader("region", "")); }},
        {"Revenue by customer", [] { return leader(O().leader("customer", "amount")); }},
        {"Top 3 customers by amount", [] { return leader(O().leader("customer", "amount")); }},
        {"Top 5 products by revenue last month", [=] { return leader(O().dated("order_date", feb_from, feb_to).leader("product", "amount")); }},
        {"Which region had the most orders?", [] { return leader(O().leader("region", "")); }},
        {"Which category has the lowest revenue?", [] { return leader(O().leader("category", "amount", false)); }},
        {"Bottom 2 categories by amount", [] { return leader(O().leader("category", "amount", false)); }},
        {"What share of revenue comes from the North?", [] { return share(O().is("region", "North").sum("amount"), O().sum("amount")); }},
        {"What percentage of orders are Footwear?", [] { return share(O().is("category", "Footwear").count(), O().count()); }},
        {"What is our largest order?", [] { return record(O().top_record("amount", "order_id")); }},
        {"Biggest order last month", [=] { return record(O().dated("order_date", feb_from, feb_to).top_record("amount", "order_id")); }},
        // Follow-ups
        {"and the month before?", [] { return count(O().dated("order_date", "2026-01-01", "2026-02-01").count()); }, "How many orders last month?"},
        {"what about revenue?", [=] { return figure(O().dated("order_date", feb_from, feb_to).sum("amount")); }, "How many orders last month?"},
        {"only the North", [=] { return count(O().is("region", "North").dated("order_date", feb_from, feb_to).count()); }, "How many orders last month?"},
        {"and by region?", [] { return leader(O().dated("order_date", "2026-02-01", "2026-03-01").leader("region", "")); }, "How many orders last month?"},
        {"and in Q3 2025?", [] { return figure(O().dated("order_date", "2025-07-01", "2025-10-01").sum("amount")); }, "What was the total revenue last month?"},
        // Support tickets: other names and kinds
        {"How many tickets are open?", [] { return count(T().is("status", "Open").count()); }},
        {"How many tickets have no closed date?", [] { return count(T().is("closed_at", "").count()); }},
        {"How many urgent tickets?", [] { return count(T().is("priority", "Urgent").count()); }},
        {"How many tickets excluding low priority?", [] { return count(T().not_is("priority", "Low").count()); }},
        {"How many tickets were opened in January?", [] { return count(T().dated("opened_at", "2026-01-01", "2026-02-01").count()); }},
        {"How many tickets were closed in January?", [] { return count(T().dated("closed_at", "2026-01-01", "2026-02-01").count()); }},
        {"Tickets by agent", [] { return leader(T().leader("agent", "")); }},
        {"Which channel has the most tickets?", [] { return leader(T().leader("channel", "")); }},
        {"Average satisfaction of tickets handled by Maya Chen", [] { return figure(T().is("agent", "Maya Chen").average("satisfaction")); }},
        {"How many tickets have no satisfaction?", [] { return count(T().is("satisfaction", "").count()); }},
        {"How many high or urgent tickets by phone?", [] { return count(T().is("channel", "Phone").where([](std::size_t r) { return T().cell(r, "priority") == "High" || T().cell(r, "priority") == "Urgent"; }).count()); }},
        {"How many different agents?", [] { return count(T().distinct("agent")); }},
        {"What share of tickets are pending?", [] { return share(T().is("status", "Pending").count(), T().count()); }},
        // Must be asked back or declined, never answered with a figure
        {"How many orders from the Nort region?", [] { return asked(); }},
        {"How many tickets for Mya Chen?", [] { return asked(); }},
        {"How many orders were delayed by weather?", [] { return asked(); }},
        {"What is the churn forecast for next year?", [] { return asked(); }},
        {"Draft an email to our top customers", [] { return asked(); }},
    };

    // Reading an outcome that never occurred inserts it with 0, so the summary and the final check
    // work without a lookup first.
    std::map<Outcome, int> outcomes;
    std::string wrong;
    for (const Case& c : cases) {
        std::string detail;
        Outcome outcome = judge(c, detail);
        ++outcomes[outcome];
        // Collects the failures instead of stopping, so one run lists each wrong question with its
        // expected text and the start of its answer.
        if (outcome == Outcome::wrong) wrong += "\n- " + c.question + " (expected " + c.expected().text + ")\n  " + detail;
        // Printed but not failed: the log is the one place where a question that has become
        // unanswerable shows up.
        if (outcome == Outcome::asked_back) std::cout << "asked back: " << c.question << "\n  " << detail.substr(0, 200) << "\n";
    }
    std::cout << "question set: " << cases.size() << " questions, " << outcomes[Outcome::correct] << " correct, " << outcomes[Outcome::wrong]
              << " wrong, " << outcomes[Outcome::asked_back] << " asked back\n";
    // Keeps the set from passing because questions were removed.
    EXPECT_GE(cases.size(), 80u);
    EXPECT_EQ(outcomes[Outcome::wrong], 0) << wrong;
}

namespace {

// Drops any fraction, so it suits counts; sums and averages go through grouped_number.
std::string whole(double value) { return grouped_integer(static_cast<std::int64_t>(value)); }

// Expenses of a small company: a second dataset with an amount and a category, as an imported file.
Table expenses_table() {
    // Month and category both repeat every 12 rows, so each category sits in one quarter: Travel
    // in Q1, Supplies in Q2, Marketing in Q3 and Software in Q4, with 24 rows each. Departments
    // change with every row and so spread over all categories.
    Table table{{"expense_id", "spent_on", "category", "department", "amount"}, {}};
    const char* categories[] = {"Travel", "Supplies", "Marketing", "Software"};
    const char* departments[] = {"Sales", "Operations", "Finance"};
    for (int i = 0; i < 96; ++i) {
        char day[16];
        std::snprintf(day, sizeof day, "2025-%02d-%02d", 1 + i % 12, 1 + (i * 5) % 28);
        // Amounts run from 40 to at most 499, the bounds the attached file's profile states.
        table.rows.push_back({"EX-" + std::to_string(500 + i), day, categories[(i / 3) % 4], departments[i % 3], std::to_string(40 + (i * 37) % 460)});
    }
    return table;
}

// A subscriptions ledger whose words ("plan", "subscription", "tokens") are also the words of the user's own Halvex plan.
Table subscriptions_table() {
    // Status repeats every 4 rows and plan every 6, so the figures differ: 11 of 45 are Cancelled
    // and 15 are on Business. Summit Sports Ltd has every third row, 15 in all, with 57,000
    // tokens.
    Table table{{"subscription_id", "customer", "plan", "status", "tokens", "started_on"}, {}};
    const char* plans[] = {"Starter", "Business", "Enterprise"};
    // Active is listed twice to take half of the cycle.
    const char* statuses[] = {"Active", "Active", "Cancelled", "Paused"};
    const char* customers[] = {"Summit Sports Ltd", "Peak Gear", "Trail Co"};
    for (int i = 0; i < 45; ++i) {
        char day[16];
        std::snprintf(day, sizeof day, "2025-%02d-%02d", 1 + i % 12, 1 + (i * 3) % 28);
        table.rows.push_back({"SUB-" + std::to_string(i), customers[i % 3], plans[(i / 2) % 3], statuses[i % 4], std::to_string(1000 * (1 + i % 7)), day});
    }
    return table;
}

const Table& expense_rows() {
    static const Table table = expenses_table();
    return table;
}
const Table& subscription_rows() {
    static const Table table = subscriptions_table();
    return table;
}
Rows E() { return Rows::all(expense_rows()); }
Rows S() { return Rows::all(subscription_rows()); }

// What the usage lookup returns in conversations. 234 of 250,000 tokens is about 0.09 percent, and
// 234 is far below any token figure in the ledger, so the two can't be confused.
const nlohmann::json own_usage = {{"accountType", "free"}, {"tokensUsed", 234}, {"tokenLimit", 250000}, {"percentage", 0.09}, {"throttled", false}};

// One conversation as the chat keeps it: after each answer the kept focus (last query, dataset) is what
// the next question starts from.
struct Conversation {
    OrganisationRecords records;
    // Null until the first answer, then replaced after each one; it is the conversation's whole
    // memory apart from context and files.
    nlohmann::json kept = nullptr;
    std::string context = {};
    // Sent again with each question until the test clears it.
    std::vector<AttachedFile> files = {};

    // The focus is worked out from what was kept and the context, handed to the analyst as last
    // query and dataset, and then combined with the answer into the new kept state. The same focus
    // has to go into focus_after, which must run even for a declined question so that a stale
    // query can be dropped.
    AnalystAnswer say(const std::string& question) {
        ConversationFocus focus = focus_of(kept, context);
        // The lambda reads this conversation's records through this, which holds because the
        // workspace lives just for the call.
        AnalystWorkspace workspace{.records = [this] { return records; },
                                   .workspace_context = [] { return nlohmann::json(); },
                                   .usage = [] { return own_usage; },
                                   .save_report = {},
                                   .knowledge_citations = {}};
        SilentObserver observer;
        AnalystAnswer answer = *run_analyst({question, now, false, 6, context, focus.last_query, focus.dataset, files}, workspace, observer);
        kept = focus_after(answer, focus);
        return answer;
    }
};

// The figure an answer leads with (its first metric), or empty when it computed none.
std::string first_figure(const AnalystAnswer& answer) {
    // The same test as in judge, since indexing a missing or empty component list would fail. The
    // empty result doubles as the sign that nothing was computed.
    if (!answer.rich_response.is_object() || !answer.rich_response.contains("components") || answer.rich_response["components"].empty()) return "";
    // A component without a value, such as a chart, also gives an empty string.
    return answer.rich_response["components"][0].value("value", "");
}
bool is_usage_answer(const AnalystAnswer& answer) { return answer.markdown.find("AI tokens used this month") != std::string::npos; }
bool is_choice(const AnalystAnswer& answer) { return answer.interaction.is_object() && answer.interaction["kind"] == "choice"; }
std::string text_of(const AnalystAnswer& answer) { return answer.markdown.substr(0, 600); }

// Both datasets have an amount and a category, which makes a question about these two ambiguous.
OrganisationRecords orders_and_expenses() { return {{source_of("sales_orders", orders()), source_of("expenses", expense_rows())}}; }

}  // namespace

TEST(AnalystQuestionSetTest, FollowUpsEditTheLastQueryInsteadOfAddingToIt) {
    struct Step {
        std::string question;
        std::function<std::string()> expected;  // the figure, computed from the rows
        // Left empty when a step checks just the figure, as the opening question of a chain does.
        std::string change = {};                 // what the interpretation line says changed
    };
    struct Chain {
        std::vector<Step> steps;
    };
    // Each expected figure repeats the full set of filters that should be in force, so a filter
    // that was lost, kept too long or added twice changes the number. "what about the South?" must
    // replace North, since an order has one region and asking for both would find none.
    std::vector<Chain> chains = {
        // A filter replaced on the same column, then a new column added.
        {{{"How many refunded orders in the North?", [] { return whole(O().is("status", "Refunded").is("region", "North").count()); }},
          {"what about the South?", [] { return whole(O().is("status", "Refunded").is("region", "South").count()); },
           "Same as before, with region South instead of North."},
          {"only Footwear", [] { return whole(O().is("status", "Refunded").is("region", "South").is("category", "Footwear").count()); },
           "Same as before, with category Footwear."}}},
        // A period replaced, then the measure.
        {{{"How many orders in Q3 2025?", [] { return whole(O().dated("order_date", "2025-07-01", "2025-10-01").count()); }},
          {"and in Q4 2025?", [] { return whole(O().dated("order_date", "2025-10-01", "2026-01-01").count()); },
           "Same as before, with Q4 2025 instead of Q3 2025."},
          {"what about revenue?", [] { return grouped_number(O().dated("order_date", "2025-10-01", "2026-01-01").sum("amount")); },
           "Same as before, with total amount instead of number of orders."}}},
        // "there" points back at the place of the answer before; "are there" does not.
        {{{"How many orders in the North?", [] { return whole(O().is("region", "North").count()); }},
          {"how many were refunded there?", [] { return whole(O().is("region", "North").is("status", "Refunded").count()); }}}},
        // A negated value named by its verb ("refunds" for Refunded), then a grouping.
        {{{"How many orders in the North?", [] { return whole(O().is("region", "North").count()); }},
          {"excluding refunds", [] { return whole(O().is("region", "North").not_is("status", "Refunded").count()); },
           "Same as before, with status not Refunded."}}},
    };
    for (const Chain& chain : chains) {
        // A new conversation per chain, so the first step has nothing to follow; within a chain
        // the steps depend on their order.
        Conversation conversation{workspace_records()};
        for (const Step& step : chain.steps) {
            AnalystAnswer answer = conversation.say(step.question);
            EXPECT_EQ(first_figure(answer), step.expected()) << step.question << "\n" << text_of(answer);
            if (!step.change.empty()) {
                EXPECT_NE(answer.markdown.find(step.change), std::string::npos) << step.question << "\n" << text_of(answer);
            }
        }
    }

    // On an expenses file: "and for Supplies?" replaces the category, keeping the period.
    Conversation expenses{{{source_of("expenses", expense_rows())}}};
    // Travel rows all fall in January to March, so the expected sum for Q2 is 0. The follow-up
    // then gives the full Supplies total, because that category lies entirely in Q2, and losing
    // the category filter would show.
    AnalystAnswer travel = expenses.say("Total Travel amount in Q2");
    EXPECT_EQ(first_figure(travel), grouped_number(E().is("category", "Travel").dated("spent_on", "2025-04-01", "2025-07-01").sum("amount")))
        << text_of(travel);
    AnalystAnswer supplies = expenses.say("and for Supplies?");
    EXPECT_EQ(first_figure(supplies), grouped_number(E().is("category", "Supplies").dated("spent_on", "2025-04-01", "2025-07-01").sum("amount")))
        << text_of(supplies);
    EXPECT_NE(supplies.markdown.find("category Supplies instead of Travel"), std::string::npos) << text_of(supplies);
}

TEST(AnalystQuestionSetTest, AFollowUpWithNothingToFollowIsAskedBack) {
    // After a question asked back (a misspelt value) and after one declined, "what about the South?"
    // has no base: it is asked, never computed from the fragment.
    for (const std::string first : {"How many orders from the Nort region?", "How many orders were delayed by weather?"}) {
        Conversation conversation{workspace_records()};
        // Leaves an answered query behind on purpose of the check: if the refused question didn't
        // clear it, the last follow-up would replace North with South and compute a figure.
        conversation.say("How many orders in the North?");
        AnalystAnswer refused = conversation.say(first);
        EXPECT_EQ(first_figure(refused), "") << first;
        AnalystAnswer follow_up = conversation.say("what about the South?");
        EXPECT_TRUE(is_choice(follow_up)) << first << "\n" << text_of(follow_up);
        EXPECT_EQ(first_figure(follow_up), "") << text_of(follow_up);
        // Stops the test before the options are indexed, which the softer check above doesn't do.
        ASSERT_TRUE(is_choice(follow_up));
        // Its option is a whole question that answers when sent.
        AnalystAnswer chosen = conversation.say(follow_up.interaction["options"][0]);
        // The option has to carry its own subject, so sending it counts the South orders without
        // help from earlier turns.
        EXPECT_EQ(first_figure(chosen), whole(O().is("region", "South").count())) << text_of(chosen);
    }
    Conversation fresh{workspace_records()};
    EXPECT_TRUE(is_choice(fresh.say("only the North"))) << "a new conversation has nothing to follow";
}

TEST(AnalystQuestionSetTest, AConversationKeepsToItsDatasetAndSaysWhenItLeavesIt) {
    // The conversation is about the imported expenses file: a question both datasets could answer stays with it.
    Conversation about_expenses{orders_and_expenses()};
    // Context names the imported dataset, which settles the choice although no query has been kept
    // yet.
    about_expenses.context = "Imported dataset (already saved \xE2\x80\x94 do not import it again): expenses\nRows: 96; fields: 5";
    AnalystAnswer by_category = about_expenses.say("Total amount by category");
    EXPECT_NE(by_category.markdown.find("in expenses:"), std::string::npos) << text_of(by_category);
    EXPECT_EQ(by_category.rich_response["components"][0]["data"][0]["label"], E().leader("category", "amount")) << text_of(by_category);
    // With the context gone, the dataset can come just from the kept focus.
    about_expenses.context.clear();
    AnalystAnswer again = about_expenses.say("What is the average amount?");
    EXPECT_EQ(first_figure(again), grouped_number(E().average("amount"))) << "the conversation's dataset sticks: " << text_of(again);

    // A question only the other dataset answers is answered from it, and the interpretation line says so.
    AnalystAnswer regions = about_expenses.say("How many orders in the North?");
    // Expenses have no region, so the question moves to the orders. The answer must name both
    // datasets, or the reader would take the figure for one about expenses.
    EXPECT_EQ(first_figure(regions), whole(O().is("region", "North").count())) << text_of(regions);
    EXPECT_NE(regions.markdown.find("From sales\\_orders, not expenses (this conversation's dataset)."), std::string::npos) << text_of(regions);

    // With no dataset yet, a question both fit equally is asked back; each option names one dataset and answers.
    Conversation undecided{orders_and_expenses()};
    AnalystAnswer which = undecided.say("Total amount by category");
    ASSERT_TRUE(is_choice(which)) << text_of(which);
    // The options follow the order of the records, which is why index 1 below is the expenses one.
    EXPECT_EQ(which.interaction["options"], nlohmann::json::array({"Total amount by category in sales_orders", "Total amount by category in expenses"}));
    AnalystAnswer chosen = undecided.say(which.interaction["options"][1]);
    EXPECT_EQ(chosen.rich_response["components"][0]["data"][0]["label"], E().leader("category", "amount")) << text_of(chosen);
    // Picking an option settles the dataset for later turns, so this question, which fits both,
    // isn't asked back again.
    AnalystAnswer sticks = undecided.say("Average amount");
    EXPECT_EQ(first_figure(sticks), grouped_number(E().average("amount"))) << text_of(sticks);
}

TEST(AnalystQuestionSetTest, DataOutranksTheUsageMeterAndACollisionIsAskedBack) {
    OrganisationRecords ledger = {{source_of("subscriptions", subscription_rows())}};
    struct Case {
        std::string question;
        OrganisationRecords records;
        // One string serves as figure and marker, so the branches below test for "usage" and "ask"
        // before comparing it as a figure.
        std::function<std::string()> expected;  // the figure; "usage" for the plan answer; "ask" for a choice; "" for no figure and no usage
    } cases[] = {
        {"How many subscriptions are cancelled?", ledger, [] { return whole(S().is("status", "Cancelled").count()); }},
        {"How many subscriptions are on the Business plan?", ledger, [] { return whole(S().is("plan", "Business").count()); }},
        {"Total tokens for Summit Sports Ltd", ledger, [] { return grouped_number(S().is("customer", "Summit Sports Ltd").sum("tokens")); }},
        {"How many tokens did customer Summit Sports Ltd buy?", workspace_records(), [] { return std::string(); }},
        {"How many orders are on the business subscription?", workspace_records(), [] { return std::string(); }},
        {"How many tokens have I used?", workspace_records(), [] { return std::string("usage"); }},
        {"What plan am I on?", workspace_records(), [] { return std::string("usage"); }},
        {"What is my Halvex plan and AI token usage?", ledger, [] { return std::string("usage"); }},
        {"What plan am I on?", ledger, [] { return std::string("usage"); }},
        {"How many tokens have I used?", ledger, [] { return std::string("usage"); }},
        {"What is our plan?", ledger, [] { return std::string("ask"); }},
        {"How many tokens have we used?", ledger, [] { return std::string("ask"); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new conversation, so neither a dataset nor a query from an earlier case
        // can tip the reading.
        Conversation conversation{c.records};
        AnalystAnswer answer = conversation.say(c.question);
        std::string expected = c.expected();
        if (expected == "usage") {
            EXPECT_TRUE(is_usage_answer(answer)) << c.question << "\n" << text_of(answer);
        } else if (expected == "ask") {
            // "our" and "we" can mean the ledger or the account, since the ledger has plan and
            // tokens columns. With "I" or the product's name the account is meant, even when the
            // ledger is present.
            ASSERT_TRUE(is_choice(answer)) << c.question << "\n" << text_of(answer);
            // Both readings are offered as whole questions, and each answers as it says.
            AnalystAnswer data = Conversation{c.records}.say(answer.interaction["options"][0]);
            AnalystAnswer usage = Conversation{c.records}.say(answer.interaction["options"][1]);
            EXPECT_FALSE(is_usage_answer(data)) << answer.interaction.dump();
            EXPECT_TRUE(data.rich_response.is_object() && data.rich_response.contains("query")) << "the data option computes: " << text_of(data);
            EXPECT_TRUE(is_usage_answer(usage)) << answer.interaction.dump();
        } else {
            // Both checks are needed: an empty expected figure by itself would also accept a usage
            // answer that has no components.
            EXPECT_FALSE(is_usage_answer(answer)) << c.question << "\n" << text_of(answer);
            EXPECT_EQ(first_figure(answer), expected) << c.question << "\n" << text_of(answer);
        }
    }
}

TEST(AnalystQuestionSetTest, AnAttachedFileIsQueriedWithItsFilters) {
    // The file sent with the question for this answer only, with the profile the chat builds for it.
    std::string csv = "expense_id,spent_on,category,department,amount\n";
    // Cells are joined without quoting, which works because no expense value contains a comma or a
    // quote.
    for (const auto& row : expense_rows().rows) csv += row[0] + "," + row[1] + "," + row[2] + "," + row[3] + "," + row[4] + "\n";
    Conversation attached{workspace_records()};
    // The profile gives mean=1 and sum=1 although amounts start at 40, so a figure taken from the
    // profile instead of the rows can't match.
    attached.context = "Attached file (temporary analysis only \xE2\x80\x94 NOT saved): expenses.csv\nRows: 96; fields: 5\nField profile:\n"
                       "- expense_id [text] distinct=96\n- spent_on [date] from=2025-01-01 to=2025-12-28\n"
                       "- category [text] distinct=4; top: Travel (24), Supplies (24), Marketing (24)\n- department [text] distinct=3\n"
                       "- amount [number] min=40 max=499 mean=1 sum=1\n";
    attached.files = {{"expenses.csv", "text/csv", csv}};
    struct Case {
        std::string question;
        std::function<std::string()> expected;
    } cases[] = {
        {"total for Marketing", [] { return grouped_number(E().is("category", "Marketing").sum("amount")); }},
        {"What is the total amount for Marketing in Q3?", [] { return grouped_number(E().is("category", "Marketing").dated("spent_on", "2025-07-01", "2025-10-01").sum("amount")); }},
        {"How many expenses from Finance excluding Travel?", [] { return whole(E().is("department", "Finance").not_is("category", "Travel").count()); }},
        {"Average amount", [] { return grouped_number(E().average("amount")); }},
    };
    // All cases share one conversation, yet each expects just its own filters: "Average amount"
    // must cover all 96 rows, not the Finance rows of the question before it. Finance without
    // Travel is 32 - 8 = 24.
    for (const Case& c : cases) {
        AnalystAnswer answer = attached.say(c.question);
        EXPECT_EQ(first_figure(answer), c.expected()) << c.question << "\n" << text_of(answer);
        EXPECT_NE(answer.markdown.find("From the attached file expenses.csv, nothing saved:"), std::string::npos) << text_of(answer);
        // The file is the sole source even though the workspace also holds orders and tickets.
        EXPECT_EQ(answer.source_names, std::vector<std::string>{"expenses.csv"});
    }
    // Without its rows (a spreadsheet reaches the service as its profile only) a filtered figure is declined, never the whole-file one.
    attached.files.clear();
    // The context still describes the file, so the analyst knows its columns and overall figures
    // but not its rows. The profile can't be split by category, so no figure may appear.
    AnalystAnswer profile_only = attached.say("total for Marketing");
    EXPECT_EQ(first_figure(profile_only), "") << text_of(profile_only);
    EXPECT_NE(profile_only.markdown.find("only have the profile"), std::string::npos) << text_of(profile_only);
    EXPECT_EQ(profile_only.markdown.find("sum=1"), std::string::npos);
}

}  // namespace halvex::test
