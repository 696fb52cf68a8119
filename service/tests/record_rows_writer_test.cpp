/*
 * Writes dataset rows through RecordRowsWriter into real SQLite tables and reads them back,
 * checking that cells survive the trip unchanged. The fixture gives the test a temporary folder
 * with one database file, and its helper creates the tables, appends the rows inside one
 * transaction and returns what the layout reads. One test also queries the table directly for its
 * lower-cased text columns, and another uses a row too wide for a single table.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "datasets/kept_datasets.h"
#include "datasets/record_layout.h"
#include "datasets/record_rows_writer.h"

namespace halvex::test {

namespace {

using Kind = DatasetValue::Kind;

class RecordRowsWriterTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running at the same time apart.
    // prepared() runs inside the initializer list because the folder must exist before the
    // database opens a file in it.
    RecordRowsWriterTest()
        : folder(std::filesystem::temp_directory_path() / ("halvex-record-rows-" + std::to_string(::getpid()))), database(prepared(folder)) {}
    ~RecordRowsWriterTest() override { std::filesystem::remove_all(folder); }

    // Clears whatever an earlier process with the same id left behind, so the tables can be
    // created afresh, then returns the path of the database file.
    static std::filesystem::path prepared(const std::filesystem::path& folder) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder / "rows.db";
    }

    // Writes `rows` into a new table of `columns` columns and reads them back through the layout.
    std::vector<std::vector<DatasetValue>> written(std::size_t columns, const std::vector<std::vector<DatasetValue>>& rows) {
        Connection connection = database.connect();
        // A table's columns may be spread over several parts, each a table of its own, and all of
        // them must exist before the writer is made.
        for (std::size_t part = 0; part < RecordLayout::parts(columns); ++part) connection.execute(RecordLayout::create_sql("kept_rows_t", part, columns));
        Transaction transaction(connection);
        {
            // The inner block ends the writer's life before the commit, so it does not outlive the
            // transaction it writes in.
            RecordRowsWriter writer(connection, "kept_rows_t", columns);
            for (std::size_t row = 0; row < rows.size(); ++row) writer.append(static_cast<std::int64_t>(row), rows[row]);
        }
        transaction.commit();
        // Asks for one row more than was written, so a surplus row would show in the callers' size
        // checks instead of being cut off.
        return read_record_rows(connection, "kept_rows_t", columns, rows.size() + 1);
    }

    // Must stay declared before the database: members are initialized in this order, and the
    // database's path is derived from the folder.
    std::filesystem::path folder;
    Database database;
};

TEST_F(RecordRowsWriterTest, KeepsEachRowsOwnValuesWhateverTheRowBeforeHeld) {
    // The same statement runs for every row: a missing cell after a present one must stay missing, and
    // a text with capitals after one without must keep its own lower case.
    std::vector<std::vector<DatasetValue>> rows = {
        {parse_dataset_value("North"), parse_dataset_value("1,250.50"), parse_dataset_value("2024-03-01")},
        {parse_dataset_value(""), parse_dataset_value("n/a"), parse_dataset_value("")},
        {parse_dataset_value("south"), parse_dataset_value("-3"), parse_dataset_value("ZoË Street")},
    };
    auto read = written(3, rows);
    // Stops the test here on a wrong count, since the loops below index the rows directly.
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < 3; ++column) {
            EXPECT_EQ(read[row][column].kind, rows[row][column].kind) << row << ", " << column;
            // A missing cell (a placeholder such as "n/a" too) is kept as nothing.
            EXPECT_EQ(read[row][column].text, rows[row][column].present() ? rows[row][column].text : "") << row << ", " << column;
        }
    // The thousands comma in "1,250.50" is dropped, so the cell reads back as the number 1250.5.
    EXPECT_EQ(read[0][1].number, 1250.5);
    EXPECT_EQ(read[2][1].number, -3);
    EXPECT_EQ(read[0][2].date_ms, rows[0][2].date_ms);

    // Looks beneath the layout: t0 and t2 hold the lower-cased text of the first and third
    // columns, and ordering by row_id restores the order of appending.
    Connection connection = database.connect();
    Statement lowered = connection.prepare("SELECT t0, t2 FROM kept_rows_t ORDER BY row_id");
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> texts;
    while (lowered.step()) texts.emplace_back(lowered.optional_text(0), lowered.optional_text(1));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].first, "north");
    // The middle row follows one with values in both columns, so text left bound from that row
    // would appear here instead of NULL.
    EXPECT_EQ(texts[1].first, std::nullopt);
    EXPECT_EQ(texts[1].second, std::nullopt);
    EXPECT_EQ(texts[2].first, "south");
    EXPECT_EQ(texts[2].second, "zoË street");  // only ASCII letters are lowered
}

TEST_F(RecordRowsWriterTest, WritesEveryPartOfAWideTable) {
    // Five columns more than one part holds, which forces a second part.
    std::size_t columns = RecordLayout::columns_per_part + 5;
    std::vector<std::vector<DatasetValue>> rows(2, std::vector<DatasetValue>(columns));
    // Every cell spells its own position, such as "c0r1" for column 0 of row 1, so a value landing
    // in the wrong column, part or row is told apart from the right one.
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < columns; ++column) rows[row][column] = parse_dataset_value("c" + std::to_string(column) + "r" + std::to_string(row));
    auto read = written(columns, rows);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1][0].text, "c0r1");
    EXPECT_EQ(read[1][columns - 1].text, "c" + std::to_string(columns - 1) + "r1");
    // The first column of the second part, where an index not restarted for the new part would go
    // wrong.
    EXPECT_EQ(read[0][RecordLayout::columns_per_part].text, "c" + std::to_string(RecordLayout::columns_per_part) + "r0");
}

}  // namespace

}  // namespace halvex::test
