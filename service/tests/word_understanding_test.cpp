// Questions whose verbs, adjectives and units name the columns they mean, read into queries over
// small sources whose column names the analyst was not written around.

#include <gtest/gtest.h>

#include "agent/understanding/date_period.h"
#include "agent/understanding/lexicon.h"
#include "agent/understanding/query_parser.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

// 2026-03-10T12:00:00Z
const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

DatasetSource staff() {
    return source_of("employees", {"employee_name", "department", "hire_date", "age", "salary_eur", "city", "weekly_hours"},
                     {{"Ann Lee", "Sales", "2024-03-01", "41", "52000", "Paris", "40"},
                      {"Bo Chen", "Support", "2023-07-15", "29", "38000", "Lyon", "20"},
                      {"Cy Diaz", "Sales", "2024-11-20", "35", "47000", "Paris", "32"},
                      {"Di Park", "Finance", "2022-01-10", "52", "61000", "Nice", "40"}});
}

DatasetSource trips() {
    return source_of("trips", {"trip_id", "driver", "destination", "distance_km", "trip_days", "fuel_cost", "payment_method", "day", "toll_eur"},
                     {{"T1", "Anna", "Paris", "420", "2", "88.5", "Card", "2026-01-04", "12"},
                      {"T2", "Ravi", "Berlin", "1050", "4", "210", "Cash", "2026-01-19", "30.5"},
                      {"T3", "Anna", "Paris", "415", "1", "85", "Card", "2026-02-02", ""},
                      {"T4", "Mia", "Rome", "1420", "5", "301.2", "Card", "2026-02-21", "44"}});
}

// What a question was read as, in words the cases compare.
struct Reading {
    std::string measure, column, filters, group;
    std::size_t limit = 0;
    bool ascending = false;
    bool asked = false;  // asked back or declined instead of a query
};

Reading read(const std::string& question, const DatasetSource& source) {
    ParsedQuestion parsed = parse_question_about(question, source, now, std::nullopt);
    Reading reading;
    if (!parsed.query) {
        reading.asked = true;
        return reading;
    }
    const AnalystQuery& q = *parsed.query;
    reading.measure = measure_name(q.measure);
    if (q.measure_column) reading.column = source.columns[*q.measure_column];
    for (const QueryFilter& f : q.filters) {
        reading.filters += (reading.filters.empty() ? "" : "; ") + source.columns[f.column] + " " + filter_op_name(f.op);
        for (const auto& value : f.values) reading.filters += " " + value;
    }
    if (q.group_column) reading.group = source.columns[*q.group_column];
    if (q.grain != TimeGrain::none) reading.group = grain_name(q.grain);
    if (q.period && q.date_column) reading.filters += (reading.filters.empty() ? "" : "; ") + source.columns[*q.date_column] + " in " + q.period->label;
    reading.limit = q.limit;
    reading.ascending = q.ascending;
    return reading;
}

struct Case {
    std::string question;
    Reading expected;
};

void expect_readings(const std::vector<Case>& cases, const DatasetSource& source) {
    for (const Case& c : cases) {
        Reading got = read(c.question, source);
        EXPECT_EQ(got.asked, c.expected.asked) << c.question;
        if (got.asked || c.expected.asked) continue;
        EXPECT_EQ(got.measure, c.expected.measure) << c.question;
        EXPECT_EQ(got.column, c.expected.column) << c.question;
        EXPECT_EQ(got.filters, c.expected.filters) << c.question;
        EXPECT_EQ(got.group, c.expected.group) << c.question;
        EXPECT_EQ(got.limit, c.expected.limit) << c.question;
        EXPECT_EQ(got.ascending, c.expected.ascending) << c.question;
    }
}

}  // namespace

TEST(WordUnderstandingTest, VerbsThatTieRowsToAValueOrAColumnAreReadThroughIt) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    expect_readings({
                        {"How many trips went to Paris?", {"count", "", "destination equals Paris"}},
                        {"How many trips were driven by Anna?", {"count", "", "driver equals Anna"}},
                        {"How many trips were paid by card?", {"count", "", "payment_method equals Card"}},
                        {"How many trips were delayed by weather?", {.asked = true}},
                        {"How many trips did drivers complain about?", {.asked = true}},
                        {"What did Anna spend on fuel?", {"sum", "fuel_cost", "driver equals Anna"}},
                        // pointing back with nothing before: asked, never a total over every trip
                        {"what was the total fuel cost for those trips?", {.asked = true}},
                    },
                    trips());
    expect_readings({
                        {"How many employees were hired in 2024?", {"count", "", "hire_date in 2024"}},
                        {"How many employees were hired in Paris?", {"count", "", "city equals Paris"}},
                        // the records are employees: "people" and "workers" are what employees are kinds of
                        {"How many people were hired in 2024?", {"count", "", "hire_date in 2024"}},
                        {"How many workers are in Sales?", {"count", "", "department equals Sales"}},
                        // a grain word that begins a column's name is that column
                        {"average weekly hours in Sales", {"average", "weekly_hours", "department equals Sales"}},
                        {"how many employees is that?", {.asked = true}},
                    },
                    staff());
}

TEST(WordUnderstandingTest, SuperlativesRankByTheColumnTheAdjectiveDescribes) {
    expect_readings({
                        {"Who is the oldest employee?", {"largest_record", "age", "", "", 1, false}},
                        {"youngest employee", {"smallest_record", "age", "", "", 1, false}},
                        {"most common department", {"count", "", "", "department", 1, false}},
                    },
                    staff());
    expect_readings({
                        {"What was the most expensive trip?", {"largest_record", "fuel_cost", "", "", 1, false}},
                        {"least expensive trip", {"smallest_record", "fuel_cost", "", "", 1, false}},
                        {"cheapest trip", {"smallest_record", "fuel_cost", "", "", 1, false}},
                        {"longest trip", {.asked = true}},  // length in km and duration in days: asked which
                        {"busiest driver", {"count", "", "", "driver", 1, false}},
                        {"which day had the most trips?", {"count", "", "", grain_name(TimeGrain::day), 1, false}},
                        {"most common trip destination", {"count", "", "", "destination", 1, false}},
                        {"which was the longest trip in km?", {"largest_record", "distance_km", "", "", 1, false}},
                        {"trips over 1000 km", {"count", "", "distance_km greater"}},
                        {"average trip time in days", {"average", "trip_days", ""}},
                        {"What did Anna spend on fuel cost?", {"sum", "fuel_cost", "driver equals Anna"}},
                        {"What did Anna spend on tolls?", {"sum", "toll_eur", "driver equals Anna"}},
                    },
                    trips());
}

}  // namespace halvex::test
