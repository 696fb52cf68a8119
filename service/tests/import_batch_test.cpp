/*
 * Checks the reader that turns a JSON body with a "rows" member into rows of typed cells, passing
 * them one at a time to a callback. The tests cover three outcomes: cells arrive complete and in
 * order, a malformed or oversized body yields a status and a message, and a refusal by the
 * callback ends the reading. The first two go through rows_of, which collects the rows; the last
 * calls the reader directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datasets/import_batch.h"

namespace halvex::test {

namespace {

using Kind = BatchCell::Kind;
using Rows = std::vector<std::vector<BatchCell>>;

// The rows of a body, each copied as the reader hands it over.
Result<Rows> rows_of(const std::string& body, std::size_t max_rows, std::size_t max_width = 5) {
    Rows rows;
    auto read = read_import_batch(body, max_rows, max_width, [&rows](std::span<const BatchCell> row) {
        rows.emplace_back(row.begin(), row.end());
        return success();
    });
    if (!read) return read.error();
    // The reader's own count must agree with the number of callback calls.
    EXPECT_EQ(*read, rows.size());
    return rows;
}

TEST(ImportBatchTest, HandsOverEveryCellOfEveryRowInOrder) {
    // The nested arrays under "skipped" and the member after "rows" must not disturb the reading.
    // Number cells carry a text form of the parsed value, not the source spelling: -1e2 becomes
    // "-100.0".
    auto rows = rows_of(R"({"skipped": {"deep": [[1, {"x": [2]}]]}, "rows": [["North", 2.5, 7, true, null], [" a\"b ", -1e2, 0, false, ""], []], "after": 1})", 10);
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_TRUE((*rows)[2].empty());
    struct Expected {
        Kind kind;
        std::string text;
        double number;
    } expected[2][5] = {
        {{Kind::text, "North", 0}, {Kind::number, "2.5", 2.5}, {Kind::number, "7", 7}, {Kind::boolean, "true", 0}, {Kind::missing, "", 0}},
        {{Kind::text, " a\"b ", 0}, {Kind::number, "-100.0", -100}, {Kind::number, "0", 0}, {Kind::boolean, "false", 0}, {Kind::text, "", 0}},
    };
    for (std::size_t row = 0; row < 2; ++row) {
        ASSERT_EQ((*rows)[row].size(), 5u) << row;
        for (std::size_t at = 0; at < 5; ++at) {
            const BatchCell& cell = (*rows)[row][at];
            EXPECT_EQ(cell.kind, expected[row][at].kind) << row << ", " << at;
            EXPECT_EQ(cell.text, expected[row][at].text) << row << ", " << at;
            EXPECT_EQ(cell.number, expected[row][at].number) << row << ", " << at;
        }
    }
}

TEST(ImportBatchTest, RefusesBodiesThatAreNotABatchSayingWhatIsWrong) {
    // The 100 nested brackets sit in a member other than "rows", so the depth limit has to hold
    // for skipped content too.
    std::string deep = R"({"other": )" + std::string(100, '[') + std::string(100, ']') + R"(, "rows": []})";
    struct Case {
        std::string body;
        int status;
        std::string message;
    } cases[] = {
        {"", 400, "rows is required"},
        {"{}", 400, "rows is required"},
        {R"({"rows": [["a"]])", 400, "not valid JSON"},
        {R"({"rows": []} trailing)", 400, "not valid JSON"},
        {R"(["a"])", 400, "must be a JSON object"},
        {"42", 400, "must be a JSON object"},
        {R"({"rows": "North,1"})", 400, "rows must be a list of rows"},
        {R"({"rows": {"a": 1}})", 400, "rows must be a list of rows"},
        {R"({"rows": [["a"], "b"]})", 400, "Row 2 of the batch is not a list of cells"},
        {R"({"rows": [{"a": 1}]})", 400, "Row 1 of the batch is not a list of cells"},
        {R"({"rows": [["a", {"b": 1}]]})", 400, "Row 1 of the batch has a cell that is not text"},
        {R"({"rows": [["a"], ["b", ["c"]]]})", 400, "Row 2 of the batch has a cell that is not text"},
        {R"({"rows": [], "rows": []})", 400, "rows appears twice"},
        {R"({"rows": [["a"], ["b"], ["c"], ["d"]]})", 413, "at most 3 rows"},
        {R"({"rows": [["a"], ["b", 1, 2, 3, 4, 5]]})", 400, "Row 2 of the batch has more cells than the dataset's 5 columns"},
        {deep, 400, "nested too deeply"},
    };
    for (const Case& c : cases) {
        // With a limit of 3 rows, the case with four is the one that gets 413. The width limit
        // stays at its default of 5, which the row of six cells exceeds.
        auto rows = rows_of(c.body, 3);
        ASSERT_FALSE(rows) << c.body.substr(0, 80);
        EXPECT_EQ(rows.error().status, c.status) << c.body.substr(0, 80);
        // Messages are matched by a fragment, and the rows they name are counted from 1. Bodies
        // are cut to 80 characters to keep the output for the deeply nested one readable.
        EXPECT_NE(rows.error().message.find(c.message), std::string::npos) << c.body.substr(0, 80) << ": " << rows.error().message;
    }
}

TEST(ImportBatchTest, StopsAtTheFirstRowTheTakerRefuses) {
    std::size_t handed = 0;
    auto read = read_import_batch(R"({"rows": [["a"], ["b", "c"], ["d"]]})", 10, 5, [&handed](std::span<const BatchCell> row) -> Status {
        ++handed;
        // The second row has two cells and is refused, so the count stops at 2 and ["d"] is not
        // handed over. The first row has been accepted by then, so a taker may already hold rows
        // when the read fails.
        if (row.size() != 1) return bad_request("one cell per row");
        return success();
    });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "one cell per row");
    EXPECT_EQ(handed, 2u);
}

}  // namespace

}  // namespace halvex::test
