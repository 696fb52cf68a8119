/*
 * Checks the size limits put on chat answers, first on the cutting functions alone and then
 * through a running service. The first three tests pass oversized Markdown, structured results and
 * long texts to the functions and compare the outcome with a default AnswerBounds. The fixture
 * after them signs up a user with an organisation, stores awkward records, asks questions over the
 * chat endpoint and reads both the answer and its token cost from the returned events. Records
 * have to be stored before the question that reads them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "agent/execution/answer_bounds.h"
#include "agent/answers/answer_text.h"
#include "support/chat_events.h"
#include "support/service_test.h"
#include "support/stored_records.h"

namespace halvex::test {

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, since each search resumes past the last match. The part must
// not be empty: an empty one would be found at the same position again and the loop would not end.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Leaves no newline at the end, so the text holds rows + 1 line starts of the form "\n|": one for
// the separator and one for each body row. The header has none, as it opens the text.
std::string table_of(std::size_t columns, std::size_t rows, const std::string& cell) {
    std::string table = "|";
    for (std::size_t c = 0; c < columns; ++c) table += " c" + std::to_string(c) + " |";
    table += "\n|";
    for (std::size_t c = 0; c < columns; ++c) table += " --- |";
    for (std::size_t r = 0; r < rows; ++r) {
        table += "\n|";
        for (std::size_t c = 0; c < columns; ++c) table += " " + cell + " |";
    }
    return table;
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

}  // namespace

TEST(AnswerBoundsTest, MarkdownStaysWithinItsBounds) {
    AnswerBounds bounds;
    struct Case {
        std::string name;
        std::string markdown;
        std::function<void(const std::string&)> check;
    } cases[] = {
        {"a short answer is left alone", "**3 orders**.\n\n| a | b |\n| --- | --- |\n| x\\_y | 1 |\n\nOrders, all dates.",
         [](const std::string& out) { EXPECT_EQ(out, "**3 orders**.\n\n| a | b |\n| --- | --- |\n| x\\_y | 1 |\n\nOrders, all dates."); }},
        {"a long cell ends in an ellipsis", table_of(2, 1, std::string(100'000, 'x')),
         [&](const std::string& out) {
             // The ellipsis comes on top of the bound: the cell keeps cell_characters characters
             // and then gets the mark.
             EXPECT_TRUE(has(out, "| " + std::string(bounds.cell_characters, 'x') + "… |")) << out.substr(0, 300);
             EXPECT_LT(out.size(), 1'000u);
         }},
        {"a cut never leaves half an escape", table_of(1, 1, "x" + repeated("\\*", 1'000)),
         [&](const std::string& out) {
             // Each escape takes two characters, so after the leading x an even bound would fall
             // between a backslash and its star. With a bound of 10, x and four pairs make 9
             // characters, and the tenth would be a lone backslash that escapes whatever follows;
             // hence 10 / 2 - 1 = 4 pairs.
             EXPECT_TRUE(has(out, "| x" + repeated("\\*", bounds.cell_characters / 2 - 1) + "… |")) << out.substr(0, 400);
         }},
        {"rows and columns beyond the table's bounds are noted", table_of(700, 5'000, "v"),
         [&](const std::string& out) {
             // The extra one is the separator line; the header is not counted because no newline
             // precedes it.
             EXPECT_EQ(count_of(out, "\n|"), bounds.table_rows + 1);
             EXPECT_EQ(count_of(out.substr(0, out.find('\n')), " |"), bounds.table_columns);
             // The literal 50 and 12 pin the default bounds here, so changing those defaults means
             // changing this text and the two notes expected further down.
             EXPECT_TRUE(has(out, "\n\n_Showing the first 50 of 5,000 rows and the first 12 of 700 columns._")) << out.substr(out.size() - 200);
         }},
        {"a long word in the text keeps its emphasis", "Highest: **" + std::string(1'000'000, 'n') + "** with **5**.",
         [&](const std::string& out) { EXPECT_EQ(out, "Highest: **" + std::string(bounds.cell_characters - 2, 'n') + "…** with **5**."); }},
        {"a long line of short words is cut", repeated("word ", 10'000),
         [&](const std::string& out) {
             // size() counts bytes and the ellipsis takes three of them in UTF-8, so its length is
             // measured, not taken as 1. The words are ASCII, where bytes and characters agree.
             EXPECT_EQ(out.size(), bounds.line_characters + std::string("…").size());
             EXPECT_TRUE(out.ends_with("…")) << out.substr(out.size() - 20);
         }},
        {"a text beyond the answer's size ends with a note", repeated("A line of the answer that goes on.\n", 5'000),
         [&](const std::string& out) {
             // The closing note counts towards the bound as well, so room for it has to be kept
             // when the text is cut. The input is 5,000 lines of 35 bytes, 175,000 in all.
             EXPECT_LE(out.size(), bounds.answer_bytes);
             EXPECT_TRUE(out.ends_with("_The answer is longer than shown here: ask a narrower question, for example with a filter or a top 10._"));
             EXPECT_TRUE(has(out, "goes on.\n\n_The answer")) << "cut at a line break";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(bounded_markdown(c.markdown, bounds));
    }
}

TEST(AnswerBoundsTest, StructuredResultKeepsMoreThanTheTextUpToItsOwnBound) {
    AnswerBounds bounds;
    nlohmann::json rows = nlohmann::json::array();
    nlohmann::json columns = nlohmann::json::array();
    for (int c = 0; c < 120; ++c) columns.push_back("column " + std::to_string(c));
    // 150 rows of 120 cells with 300 characters each make 5.4 million characters, besides the
    // summary's million, so both the table and the summary have to shrink.
    for (int r = 0; r < 150; ++r) {
        nlohmann::json row = nlohmann::json::object();
        for (int c = 0; c < 120; ++c) row["column " + std::to_string(c)] = std::string(300, 'v');
        rows.push_back(row);
    }
    nlohmann::json result = {{"title", "Largest orders"},
                             {"summary", std::string(1'000'000, 's')},
                             {"components", {{{"type", "table"}, {"title", "Largest orders"}, {"columns", columns}, {"rows", rows}}}}};
    nlohmann::json bounded = bounded_result(result, bounds);
    // The bound applies to the serialised JSON, with its keys, quotes and brackets, not just to
    // the text in the cells.
    EXPECT_LE(bounded.dump().size(), bounds.result_bytes);
    const nlohmann::json& table = bounded["components"][0];
    EXPECT_TRUE(table["title"].get<std::string>().starts_with("Largest orders (first ")) << table["title"];
    ASSERT_FALSE(table["rows"].empty());
    ASSERT_FALSE(table["columns"].empty());
    // Rows are objects keyed by column name, so a column dropped from the list has to be dropped
    // from each row too, or the two would disagree.
    EXPECT_EQ(table["rows"][0].size(), table["columns"].size()) << "rows hold the kept columns only";
    EXPECT_TRUE(table["rows"][0].contains(table["columns"][0].get<std::string>()));
    EXPECT_TRUE(bounded["summary"].get<std::string>().ends_with("…"));

    nlohmann::json small = {{"title", "Total"}, {"components", {{{"type", "metric"}, {"value", std::string(1'500, 'x')}}}}};
    std::string kept = bounded_result(small, bounds)["components"][0]["value"];
    EXPECT_EQ(kept, std::string(bounds.result_characters, 'x') + "…") << "longer than a Markdown cell, up to its own bound";
    // A null result passes through as null and is not turned into an empty object.
    EXPECT_EQ(bounded_result(nullptr, bounds), nullptr);
}

TEST(AnswerBoundsTest, LongAnswersStreamInABoundedNumberOfPieces) {
    std::string text = repeated("word ", 10'000);
    // 10,000 words would be 10,000 pieces if sent one by one; the second argument caps the number,
    // so several words have to share a piece. Joining the pieces must give back the text exactly,
    // spaces included.
    std::vector<std::string> pieces = answer_pieces(text, 250);
    EXPECT_LE(pieces.size(), 250u);
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(answer_pieces("one two three", 250).size(), 3u) << "a short answer still goes word by word";
    // Each é is two bytes in UTF-8, so a cut after two bytes would keep only one of them.
    EXPECT_EQ(shortened("ééé", 2), "éé…") << "characters, not bytes";
}

// Sources no honest import makes, each asked questions an honest user asks: every answer is a real
// answer within the answer's bounds, and costs at most one question's share of the month.
class HostileSourceTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    void store(const std::string& source, const std::vector<nlohmann::ordered_json>& rows) {
        store_records(client, user, organisation, source, rows);
    }

    // Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value;
    // the reply is therefore still parsed for events after a wrong status.
    std::vector<nlohmann::json> ask(const std::string& question) {
        Reply reply = client.api("POST", "/ai/chat", user.jwt, nlohmann::json{{"message", question}, {"mode", "chat"}});
        EXPECT_EQ(reply.status, 200) << reply.text.substr(0, 300);
        return events_of(reply.text);
    }

    // A running total for the organisation, so the cost of one question is the difference between
    // a reading before it and one after.
    std::int64_t tokens_used() {
        return client.api("GET", "/ai/usage?organisationId=" + organisation, user.jwt).body["tokensUsed"].get<std::int64_t>();
    }

    TestUser user;
    std::string organisation;
};

TEST_F(HostileSourceTest, AnswersStayBoundedWhateverTheSourceHolds) {
    // A million-character note among ordinary orders.
    std::vector<nlohmann::ordered_json> notes;
    for (int i = 0; i < 3; ++i)
        notes.push_back({{"order_date", "2026-01-1" + std::to_string(i)}, {"amount", std::to_string(10 * (i + 1))}, {"note", "short"}});
    notes.push_back({{"order_date", "2026-01-20"}, {"amount", "40"}, {"note", std::string(1'000'000, 'n')}});
    store("orders", notes);
    // One record of 5,000 columns and a source of 700, each with the asked column past SQLite's table width.
    auto wide = [](std::size_t columns, const std::string& last) {
        nlohmann::ordered_json record;
        for (std::size_t c = 0; c + 1 < columns; ++c) record["field_" + std::to_string(c)] = std::to_string(c);
        record[last] = "125.5";
        return record;
    };
    store("wide", {wide(5'000, "refund")});
    // Two records of 125.5 each, which is where the expected total discount of 251 comes from.
    store("broad", {wide(700, "discount"), wide(700, "discount")});
    // Many records with long text cells and many different categories.
    std::vector<nlohmann::ordered_json> long_rows;
    // Code, queue and cost plus 14 text columns make the 17 columns, and the 80 distinct queues
    // the 80 groups, that the expected notes below mention.
    for (int i = 0; i < 80; ++i) {
        nlohmann::ordered_json row = {{"code", "T-" + std::to_string(i)}, {"queue", "queue " + std::to_string(i)}, {"cost", std::to_string(i + 1)}};
        for (int c = 0; c < 14; ++c) row["text_" + std::to_string(c)] = std::string(600, static_cast<char>('a' + c));
        long_rows.push_back(row);
    }
    store("tickets", long_rows);

    AnswerBounds bounds;
    // 3 % of 250,000 tokens, which is 7,500. Multiplying before dividing keeps the integer
    // arithmetic exact.
    std::int64_t share = 250'000 * 3 / 100;
    struct Case {
        std::string question;
        // In the data sources case, nine names up to field_8 are listed, and 5,000 - 9 leaves the
        // 4,991 more.
        std::string expected;  // a part of a real answer
    } cases[] = {
        {"total amount by note", "| note | Total amount | records |"},
        {"What is our largest order?", "Largest orders by amount: **row 4** with **40**."},
        {"which data sources do I have?", "field\\_7, field\\_8 and 4,991 more"},
        {"total refund", "Total refund: **125.50**"},
        {"total discount", "Total discount: **251**"},
        {"cost by queue", "_Showing the first 50 of 80 rows._"},
        {"What is our largest ticket?", "_Showing the first 12 of 17 columns._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        std::int64_t before = tokens_used();
        std::vector<nlohmann::json> events = ask(c.question);
        ASSERT_FALSE(events.empty());
        ASSERT_EQ(events.back()["type"], "complete") << events.back().dump().substr(0, 300);
        std::string answer = answer_text(events);
        EXPECT_LE(answer.size(), bounds.answer_bytes);
        EXPECT_TRUE(has(answer, c.expected)) << answer.substr(0, 2'000);
        // The final event carries more than the result, its usage for one, so 4,096 bytes are
        // allowed on top of the result's own bound.
        EXPECT_LE(events.back().dump().size(), bounds.result_bytes + 4'096);
        std::int64_t tokens = events.back()["usage"]["totalTokens"];
        EXPECT_LE(tokens, share);
        // The cost told to the client must equal what the organisation's usage grew by.
        EXPECT_EQ(tokens_used() - before, tokens);
    }
}

TEST_F(HostileSourceTest, ColumnNamesAreEscapedOnceInAnswers) {
    // The column name holds two characters special to Markdown. A table heading shows its
    // underscore as a space and escapes the star, while the list of sources keeps the underscore
    // and escapes both.
    store("deals", {{{"sales_region*", "north_east"}, {"amount", "10"}}, {{"sales_region*", "south"}, {"amount", "5"}}});
    std::string grouped = answer_text(ask("total amount by sales region"));
    EXPECT_TRUE(has(grouped, "| sales region\\* | Total amount | records |")) << grouped;
    EXPECT_TRUE(has(grouped, "| north\\_east | 10 | 1 |")) << grouped;
    EXPECT_TRUE(has(grouped, "Total amount by sales region\\*: 2 groups.")) << grouped;
    std::string listed = answer_text(ask("which data sources do I have?"));
    EXPECT_TRUE(has(listed, "sales\\_region\\*")) << listed;
    // The literal stands for two backslashes in a row, which is what escaping an already escaped
    // name would leave behind.
    for (const std::string& answer : {grouped, listed}) EXPECT_FALSE(has(answer, "\\\\")) << answer;
}

}  // namespace halvex::test
