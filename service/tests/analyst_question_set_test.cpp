#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "agent/analyst.h"
#include "agent/date_period.h"
#include "agent/figure_format.h"
#include "seed/demo_irregularities.h"
#include "seed/demo_orders.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z: "last month" is February 2026.
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

DatasetSource source_of(const std::string& name, const Table& table) {
    DatasetSource source;
    source.name = name;
    source.type = "csv";
    source.columns = table.headers;
    std::vector<std::map<DatasetValue::Kind, int>> kinds(table.headers.size());
    for (const auto& cells : table.rows) {
        std::vector<DatasetValue> row;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            row.push_back(parse_dataset_value(cells[c]));
            if (row.back().present()) ++kinds[c][row.back().kind];
        }
        source.rows.push_back(row);
    }
    for (const auto& counts : kinds) {
        DatasetValue::Kind best = DatasetValue::Kind::missing;
        int most = 0;
        for (const auto& [kind, count] : counts)
            if (count > most) most = count, best = kind;
        source.column_kinds.push_back(best);
    }
    source.total_rows = source.rows.size();
    return source;
}

// Support tickets: other column names and kinds than the orders (two dates, an open ticket has no close date).
Table tickets() {
    Table table{{"ticket_id", "opened_at", "closed_at", "priority", "agent", "channel", "status", "satisfaction"}, {}};
    const char* priorities[] = {"Low", "Medium", "High", "Urgent"};
    const char* agents[] = {"Maya Chen", "Tom Okafor", "Lena Fischer", "Ravi Patel"};
    const char* channels[] = {"Email", "Phone", "Chat"};
    for (int i = 0; i < 160; ++i) {
        int month = 10 + i / 40;  // 40 tickets a month from October 2025 to January 2026, then spread into 2026
        int year = month > 12 ? 2026 : 2025;
        if (month > 12) month -= 12;
        if (i >= 120) month = 1 + (i - 120) / 16, year = 2026;  // Jan..Mar 2026
        int day = 1 + (i * 7) % 28;
        char opened[16], closed[16];
        std::snprintf(opened, sizeof opened, "%04d-%02d-%02d", year, month, day);
        bool open = i % 5 == 0;
        std::snprintf(closed, sizeof closed, "%04d-%02d-%02d", year, month, std::min(28, day + 1 + i % 3));
        std::string satisfaction = open || i % 7 == 0 ? "" : std::to_string(1 + i % 5);
        table.rows.push_back({"T-" + std::to_string(1000 + i), opened, open ? "" : closed, priorities[i % 4], agents[(i / 3) % 4],
                              channels[i % 3], open ? "Open" : (i % 11 == 0 ? "Pending" : "Closed"), satisfaction});
    }
    return table;
}

Table orders_table() {
    Table table = demo_orders(now);
    add_demo_irregularities(table);
    return table;
}

const Table& orders() {
    static const Table table = orders_table();
    return table;
}
const Table& ticket_rows() {
    static const Table table = tickets();
    return table;
}

OrganisationRecords workspace_records() { return {{source_of("sales_orders", orders()), source_of("support_tickets", ticket_rows())}}; }

AnalystAnswer ask(const std::string& question, const nlohmann::json& previous = nullptr) {
    static const OrganisationRecords records = workspace_records();
    AnalystWorkspace workspace{.records = [] { return records; }, .workspace_context = [] { return nlohmann::json(); }, .usage = [] { return nlohmann::json(); }};
    SilentObserver observer;
    return *run_analyst({question, now, false, 6, "", previous}, workspace, observer);
}

// Column access and row selection for expected figures, written independently of the analyst.
struct Rows {
    const Table& table;
    std::vector<std::size_t> rows;

    static Rows all(const Table& table) {
        Rows r{table, {}};
        for (std::size_t i = 0; i < table.rows.size(); ++i) r.rows.push_back(i);
        return r;
    }
    std::size_t col(const std::string& name) const {
        return static_cast<std::size_t>(std::find(table.headers.begin(), table.headers.end(), name) - table.headers.begin());
    }
    const std::string& cell(std::size_t row, const std::string& name) const { return table.rows[row][col(name)]; }
    Rows where(const std::function<bool(std::size_t)>& keep) const {
        Rows r{table, {}};
        for (std::size_t row : rows)
            if (keep(row)) r.rows.push_back(row);
        return r;
    }
    Rows is(const std::string& name, const std::string& value) const {
        return where([&](std::size_t row) { return cell(row, name) == value; });
    }
    Rows not_is(const std::string& name, const std::string& value) const {
        return where([&](std::size_t row) { return cell(row, name) != value; });
    }
    // Rows whose date (first 10 characters) lies in [from, to), both "YYYY-MM-DD".
    Rows dated(const std::string& name, const std::string& from, const std::string& to) const {
        return where([&](std::size_t row) {
            std::string day = cell(row, name).substr(0, 10);
            return !day.empty() && day >= from && day < to;
        });
    }
    double count() const { return static_cast<double>(rows.size()); }
    double sum(const std::string& name) const {
        double total = 0;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) total += std::stod(cell(row, name));
        return total;
    }
    double average(const std::string& name) const {
        double total = 0, n = 0;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) total += std::stod(cell(row, name)), ++n;
        return n == 0 ? 0 : total / n;
    }
    double extreme(const std::string& name, bool highest) const {
        double best = highest ? -1e300 : 1e300;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) best = highest ? std::max(best, std::stod(cell(row, name))) : std::min(best, std::stod(cell(row, name)));
        return best;
    }
    double distinct(const std::string& name) const {
        std::set<std::string> seen;
        for (std::size_t row : rows)
            if (!cell(row, name).empty()) seen.insert(cell(row, name));
        return static_cast<double>(seen.size());
    }
    // The group with the largest (or smallest) count or sum: its label.
    std::string leader(const std::string& by, const std::string& measure, bool highest = true) const {
        std::map<std::string, double> groups;
        for (std::size_t row : rows)
            if (!cell(row, by).empty()) groups[cell(row, by)] += measure.empty() ? 1 : std::stod(cell(row, measure));
        auto best = groups.begin();
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (highest ? it->second > best->second : it->second < best->second) best = it;
        return best->first;
    }
    std::string top_record(const std::string& measure, const std::string& label) const {
        std::size_t best = rows.front();
        for (std::size_t row : rows)
            if (std::stod(cell(row, measure)) > std::stod(cell(best, measure))) best = row;
        return cell(best, label);
    }
};

Rows O() { return Rows::all(orders()); }
Rows T() { return Rows::all(ticket_rows()); }

std::string percent(double part, double whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", part / whole * 100);
    return text;
}

enum class Outcome { correct, wrong, asked_back };

// What a question must produce: a figure (as the answer's first metric shows it), the label leading a
// ranking, a record, or a question back.
struct Expected {
    enum Kind { figure, leader, record, ask } kind;
    std::string text;
};
Expected figure(double value) { return {Expected::figure, grouped_number(value)}; }
Expected count(double value) { return {Expected::figure, grouped_integer(static_cast<std::int64_t>(value))}; }
Expected share(double part, double whole) { return {Expected::figure, percent(part, whole)}; }
Expected leader(const std::string& label) { return {Expected::leader, label}; }
Expected record(const std::string& label) { return {Expected::record, label}; }
Expected asked() { return {Expected::ask, ""}; }

struct Case {
    std::string question;
    std::function<Expected()> expected;
    std::string after = {};  // a question asked first in the same conversation (follow-ups)
};

Outcome judge(const Case& c, std::string& detail) {
    nlohmann::json previous;
    if (!c.after.empty()) previous = ask(c.after).query;
    AnalystAnswer answer = ask(c.question, previous);
    Expected expected = c.expected();
    detail = answer.markdown.substr(0, 400);
    bool answered = answer.rich_response.is_object() && answer.rich_response.contains("components") && !answer.rich_response["components"].empty();
    if (!answered) return expected.kind == Expected::ask ? Outcome::correct : Outcome::asked_back;
    if (expected.kind == Expected::ask) return Outcome::wrong;
    const nlohmann::json& first = answer.rich_response["components"][0];
    switch (expected.kind) {
        case Expected::figure: return first.value("value", "") == expected.text ? Outcome::correct : Outcome::wrong;
        case Expected::leader: {
            if (first["type"] != "chart" || first["data"].empty()) return Outcome::wrong;
            return first["data"][0]["label"] == expected.text ? Outcome::correct : Outcome::wrong;
        }
        case Expected::record: {
            std::string headline = answer.markdown.substr(0, answer.markdown.find('\n'));
            return headline.find(expected.text + "**") != std::string::npos ? Outcome::correct : Outcome::wrong;
        }
        default: return Outcome::wrong;
    }
}

}  // namespace

TEST(AnalystQuestionSetTest, NoWrongFiguresOnTheQuestionSet) {
    const std::string feb_from = "2026-02-01", feb_to = "2026-03-01";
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

    std::map<Outcome, int> outcomes;
    std::string wrong;
    for (const Case& c : cases) {
        std::string detail;
        Outcome outcome = judge(c, detail);
        ++outcomes[outcome];
        if (outcome == Outcome::wrong) wrong += "\n- " + c.question + " (expected " + c.expected().text + ")\n  " + detail;
        if (outcome == Outcome::asked_back) std::cout << "asked back: " << c.question << "\n  " << detail.substr(0, 200) << "\n";
    }
    std::cout << "question set: " << cases.size() << " questions, " << outcomes[Outcome::correct] << " correct, " << outcomes[Outcome::wrong]
              << " wrong, " << outcomes[Outcome::asked_back] << " asked back\n";
    EXPECT_GE(cases.size(), 80u);
    EXPECT_EQ(outcomes[Outcome::wrong], 0) << wrong;
}

}  // namespace halvex::test
