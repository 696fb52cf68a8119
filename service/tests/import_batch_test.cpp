#include <gtest/gtest.h>

#include "datasets/import_batch.h"

namespace halvex::test {

namespace {

using Kind = BatchCell::Kind;

TEST(ImportBatchTest, ReadsEveryCellOfEveryRowInOrder) {
    auto batch = read_import_batch(R"({"skipped": {"deep": [[1, {"x": [2]}]]}, "rows": [["North", 2.5, 7, true, null], [" a\"b ", -1e2, 0, false, ""]], "after": 1})", 10);
    ASSERT_TRUE(batch) << batch.error().message;
    ASSERT_EQ(batch->rows(), 2u);
    EXPECT_EQ(batch->row_width(0), 5u);
    EXPECT_EQ(batch->row_width(1), 5u);
    struct Expected {
        Kind kind;
        std::string text;
        double number;
    } expected[] = {
        {Kind::text, "North", 0}, {Kind::number, "2.5", 2.5}, {Kind::number, "7", 7}, {Kind::boolean, "true", 0}, {Kind::missing, "", 0},
        {Kind::text, " a\"b ", 0}, {Kind::number, "-100.0", -100}, {Kind::number, "0", 0}, {Kind::boolean, "false", 0}, {Kind::text, "", 0},
    };
    ASSERT_EQ(batch->cells.size(), std::size(expected));
    for (std::size_t at = 0; at < std::size(expected); ++at) {
        EXPECT_EQ(batch->cells[at].kind, expected[at].kind) << at;
        EXPECT_EQ(batch->cells[at].text, expected[at].text) << at;
        EXPECT_EQ(batch->cells[at].number, expected[at].number) << at;
    }
    auto rows_of_nothing = read_import_batch(R"({"rows": [[], []]})", 10);
    ASSERT_TRUE(rows_of_nothing);
    EXPECT_EQ(rows_of_nothing->rows(), 2u);
    EXPECT_EQ(rows_of_nothing->row_width(1), 0u);
}

TEST(ImportBatchTest, RefusesBodiesThatAreNotABatchSayingWhatIsWrong) {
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
        {deep, 400, "nested too deeply"},
    };
    for (const Case& c : cases) {
        auto batch = read_import_batch(c.body, 3);
        ASSERT_FALSE(batch) << c.body.substr(0, 80);
        EXPECT_EQ(batch.error().status, c.status) << c.body.substr(0, 80);
        EXPECT_NE(batch.error().message.find(c.message), std::string::npos) << c.body.substr(0, 80) << ": " << batch.error().message;
    }
}

}  // namespace

}  // namespace halvex::test
