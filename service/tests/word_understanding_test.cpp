// Questions whose verbs, adjectives and units name the columns they mean, read into queries over
// small sources whose column names the analyst was not written around.

#include <gtest/gtest.h>

#include "agent/understanding/date_period.h"
#include "agent/understanding/lexicon.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/source_choice.h"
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

DatasetSource tickets() {
    return source_of("tickets", {"ticket_id", "opened_on", "closed_on", "customer", "status"},
                     {{"K1", "2026-01-02", "2026-01-05", "Acme", "Closed"},
                      {"K2", "2026-01-09", "", "Acme", "Open"},
                      {"K3", "2026-02-11", "", "Globex", "Open"},
                      {"K4", "2026-02-20", "2026-02-21", "Globex", "Closed"}});
}

DatasetSource parts() {
    return source_of("parts", {"part_id", "product", "unit_price", "supplier"},
                     {{"P1", "Cable", "4.5", "Lumen"}, {"P2", "Table", "120", "Ferro"}, {"P3", "Cable", "5", "Ferro"}});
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

TEST(WordUnderstandingTest, AVerbNamingTheEventADateRecordsIsNoValueSpeltLikeIt) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    expect_readings({
                        // the client opened the tickets: every ticket has an opening date, so no condition
                        {"How many tickets did Acme open?", {"count", "", "customer equals Acme"}},
                        {"How many tickets were opened by Globex?", {"count", "", "customer equals Globex"}},
                        // "open" describing the tickets is the status
                        {"How many open tickets?", {"count", "", "status equals Open"}},
                        {"How many tickets are open?", {"count", "", "status equals Open"}},
                        {"How many tickets were closed?", {"count", "", "status equals Closed"}},
                        // a closing date only some tickets have: the ones Acme closed have one
                        {"How many tickets did Acme close?", {"count", "", "customer equals Acme; closed_on is_not_empty"}},
                        {"How many tickets were opened in January?", {"count", "", "opened_on in January 2026"}},
                    },
                    tickets());
}

TEST(WordUnderstandingTest, MisspeltWordsAreReadAsTheClosestWordOfTheDataOrAskedWhenTwoAreAsClose) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    expect_readings({
                        {"how many employes work in Suport", {"count", "", "department equals Support"}},
                        {"avrage salary in Salse", {"average", "salary_eur", "department equals Sales"}},
                    },
                    staff());
    expect_readings({
                        {"how many trips to Berln?", {"count", "", "destination equals Berlin"}},
                        {"average distanse", {"average", "distance_km", ""}},
                    },
                    trips());

    struct NoteCase {
        std::string question, note;
    };
    for (const NoteCase& c : std::vector<NoteCase>{{"how many employes work in Suport", "Read \"employes\" as \"employees\", \"Suport\" as \"Support\"."},
                                                   {"how many employees work in Support", ""}}) {
        ParsedQuestion parsed = parse_question_about(c.question, staff(), now, std::nullopt);
        EXPECT_EQ(parsed.spelling_note, c.note) << c.question;
    }

    // "Xable" is one slip from both "Cable" and "Table": asked which, each option a whole question.
    ParsedQuestion tie = parse_question_about("average unit price of Xable", parts(), now, std::nullopt);
    EXPECT_FALSE(tie.query);
    ASSERT_TRUE(tie.clarification);
    EXPECT_EQ(tie.clarification->options, (std::vector<std::string>{"average unit price of Cable", "average unit price of Table"}));
    // a word of four letters is too short to tell which value a slip came from: asked, never read
    EXPECT_FALSE(parse_question_about("how many trips to Rme?", trips(), now, std::nullopt).query);
}

TEST(WordUnderstandingTest, AWordOfOneValueOnlyNamesThatValue) {
    DatasetSource pages = source_of("pages", {"page_path", "sessions"},
                                    {{"/blog/launch-notes", "40"}, {"/docs/api", "25"}, {"/docs/intro", "12"}, {"/pricing", "30"}});
    expect_readings({
                        {"How many sessions did the blog get?", {"sum", "sessions", "page_path equals /blog/launch-notes"}},
                        {"sessions on pricing", {"sum", "sessions", "page_path equals /pricing"}},
                        // two pages hold "docs": asked, never one of them
                        {"How many sessions did the docs get?", {.asked = true}},
                    },
                    pages);
    // an adjective names the one value it pertains to
    DatasetSource clients = source_of("clients", {"client_name", "country"}, {{"Acme", "Germany"}, {"Globex", "France"}, {"Initech", "Germany"}});
    expect_readings({{"How many German clients are there?", {"count", "", "country equals Germany"}}}, clients);
}

TEST(WordUnderstandingTest, AWordNamingColumnsOfSeveralSourcesIsAskedNotReadAsASynonymElsewhere) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    OrganisationRecords records;
    records.sources = {source_of("journeys", {"journey_id", "fuel_cost", "toll_cost"}, {{"J1", "80", "12"}, {"J2", "95", "0"}}), parts()};
    // "cost" names both of the journeys' cost columns by their own word, and the parts' price as a
    // synonym: asked back, never the parts' prices added up
    SourceReading reading = read_against_sources("What's the total cost?", records, now, std::nullopt, "");
    EXPECT_FALSE(reading.parsed.query);
    EXPECT_TRUE(reading.which || reading.parsed.clarification);
    // the price named by its own word is read
    EXPECT_TRUE(read_against_sources("What's the average unit price?", records, now, std::nullopt, "").parsed.query);
}

}  // namespace halvex::test

namespace halvex::test {

namespace {

DatasetSource time_log() {
    return source_of("time_log", {"Entry ID", "Consultant", "Project", "Duration (min)", "Billable", "Hourly Rate (EUR)"},
                     {{"1", "Julia Carvalho", "Audit", "120", "Yes", "95"},
                      {"2", "Omar Saleh", "Audit", "60", "No", ""},
                      {"3", "Julia Carvalho", "Portal", "90", "Yes", "110"}});
}

}  // namespace

TEST(WordUnderstandingTest, AUnitNamesTheColumnMeasuredInItNeverOneNamedByAWordMadeFromIt) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    expect_readings({
                        // hours are the minutes logged, converted; the hourly rate is money per hour
                        {"How many hours did Julia log?", {"sum", "Duration (min)", "Consultant equals Julia Carvalho"}},
                        {"top 2 projects by hours", {"sum", "Duration (min)", "", "Project", 2}},
                        {"average hourly rate", {"average", "Hourly Rate (EUR)", ""}},
                        // a column holding only yes and no is named for its yes, its no when negated
                        {"total billable time in hours", {"sum", "Duration (min)", "Billable equals Yes"}},
                        {"how many entries are not billable", {"count", "", "Billable equals No"}},
                    },
                    time_log());
    // misspelt units are read too
    expect_readings({
                        {"total duraton in minuts", {"sum", "Duration (min)", ""}},
                        {"how many entries are billabel", {"count", "", "Billable equals Yes"}},
                        {"how many hours did Omar log on Audti", {"sum", "Duration (min)", "Consultant equals Omar Saleh; Project equals Audit"}},
                    },
                    time_log());
    ParsedQuestion hours = parse_question_about("How many hours did Julia log?", time_log(), now, std::nullopt);
    ASSERT_TRUE(hours.query);
    EXPECT_EQ(hours.query->unit, "hours");
    EXPECT_DOUBLE_EQ(hours.query->scale, 1.0 / 60);
}

TEST(WordUnderstandingTest, WhatWasSpentOrRankedIsTheColumnTheWordsNameTogether) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    DatasetSource fleet = source_of("journeys", {"journey_id", "fuel_litres", "fuel_cost_eur", "toll_cost_eur", "status", "resolution_hours"},
                                    {{"J1", "40", "80", "12", "Resolved", "1.5"}, {"J2", "52", "95", "0", "Open", ""},
                                     {"J3", "35", "70", "9", "Resolved", "6"}});
    expect_readings({
                        // "spend" names both costs, "fuel" the litres and one cost: the fuel cost
                        {"How much did we spend on fuel?", {"sum", "fuel_cost_eur", ""}},
                        {"How much did we spend on tolls?", {"sum", "toll_cost_eur", ""}},
                        // two costs a trip is cheap by: asked, unless the question names one
                        {"what was the cheapest journey", {.asked = true}},
                        {"what was the cheapest journey by toll cost", {"smallest_record", "toll_cost_eur", "", "", 1}},
                        // the verb names the compared column, not the status Resolved
                        {"How many journeys were resolved within 2 hours?", {"count", "", "resolution_hours at_most"}},
                        {"How many resolved journeys took over 5 hours?", {"count", "", "resolution_hours greater; status equals Resolved"}},
                        // a total of nothing named over columns none of which is an amount: asked which
                        {"show me the totals by status", {.asked = true}},
                    },
                    fleet);
    ParsedQuestion cheapest = parse_question_about("what was the cheapest journey", fleet, now, std::nullopt);
    ASSERT_TRUE(cheapest.clarification);
    EXPECT_EQ(cheapest.clarification->options,
              (std::vector<std::string>{"what was the cheapest journey by fuel cost eur", "what was the cheapest journey by toll cost eur"}));
}

TEST(WordUnderstandingTest, AChangeAgainstASpanTheDataDoesNotCoverIsSaidNotComputed) {
    expect_readings({
                        {"How many tickets were opened in February 2026 compared with January 2026?", {"count", "", "opened_on in February 2026"}},
                        // the tickets begin in 2026: there is nothing in 2025 to compare with
                        {"How did the number of tickets change compared with last year?", {.asked = true}},
                        {"How many tickets were opened in February 2026 compared with February 2025?", {.asked = true}},
                    },
                    tickets());
    ParsedQuestion uncovered = parse_question_about("How many tickets were opened in February 2026 compared with February 2025?", tickets(), now, std::nullopt);
    EXPECT_NE(uncovered.problem.find("no opened on in February 2025"), std::string::npos) << uncovered.problem;
}

TEST(WordUnderstandingTest, WhoAsksForTheColumnNamingPeopleRanked) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    // a client is a kind of person too, but its values are companies the dictionary knows the words of
    DatasetSource log = source_of("time_log", {"Entry ID", "Consultant", "Client", "Duration (min)", "Hourly Rate (EUR)"},
                                  {{"1", "Julia Carvalho", "Kessler Bank", "120", "95"},
                                   {"2", "Omar Saleh", "Northgate Council", "60", "140"},
                                   {"3", "Julia Carvalho", "Northgate Council", "90", "110"}});
    expect_readings({
                        {"Who has the highest hourly rate?", {"maximum", "Hourly Rate (EUR)", "", "Consultant", 1}},
                        {"Who has the lowest hourly rate?", {"minimum", "Hourly Rate (EUR)", "", "Consultant", 1, true}},
                        {"who logged the most hours", {"sum", "Duration (min)", "", "Consultant", 1}},
                    },
                    log);
    // two columns naming people: "who" is asked about, never one of them guessed
    DatasetSource visits = source_of("visits", {"visit_id", "patient", "doctor", "fee"},
                                     {{"V1", "Leonie Berger", "Lukas Brenner", "80"}, {"V2", "Katrin Mayer", "Amara Osei", "95"}});
    ParsedQuestion fee = parse_question_about("Who has the highest fee?", visits, now, std::nullopt);
    EXPECT_TRUE(!fee.query || !fee.query->group_column) << "no people column is picked among two";
}

TEST(WordUnderstandingTest, AWordTheDataHoldsAsAValueIsThatValueBeforeAnEnglishReading) {
    ASSERT_TRUE(installed_lexicon()) << "WordNet is not installed in " << installed_lexicon_folder();
    DatasetSource plans = source_of("subscriptions", {"subscription_id", "plan_tier", "seats", "office", "status"},
                                    {{"S1", "Growth", "12", "Lisbon", "Active"}, {"S2", "Starter", "3", "Porto", "Cancelled"},
                                     {"S3", "Growth", "8", "Porto", "Active"}});
    expect_readings({
                        // an American spelling names the state by its verb
                        {"how many subscriptions were canceled", {"count", "", "status equals Cancelled"}},
                        // "growth" is the plan, not a change between periods
                        {"total seats on the growth plan", {"sum", "seats", "plan_tier equals Growth"}},
                        // a verb followed by where the records are only places them at the value
                        {"how many subscriptions work in Porto", {"count", "", "office equals Porto"}},
                        {"how many subscriptions are based in Lisbon", {"count", "", "office equals Lisbon"}},
                        // a verb before no value of the data is not understood
                        {"how many subscriptions work in Madrid", {.asked = true}},
                    },
                    plans);
}

}  // namespace halvex::test
