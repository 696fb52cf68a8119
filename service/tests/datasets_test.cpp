/*
 * Tests how imported data is read, from single cells up to whole sources. Cell text is turned into
 * typed values, delimited text is split into a header and rows within given bounds, and an
 * organisation's stored records are grouped into sources with column types. The last of these runs
 * on a temporary database, where file records, records of a connected system and a settings entry
 * are written first and then read together. The other tests need no storage.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.h"
#include "datasets/delimited_text.h"
#include "datasets/organisation_records.h"
#include "seed/file_import_records.h"
#include "storage/migrations.h"

namespace halvex::test {

namespace {

using Kind = DatasetValue::Kind;

// Signs, currency marks, grouping commas and percent signs are dropped, so 12% reads as 12, and
// brackets mean a negative amount. A comma has to group three digits, which leaves 1,23 as text.
// Slashed dates are read day first, so 05/04/2024 is 5 April; 04/25/2024 is read month first
// because there is no month 25. Days that do not exist, such as 30 February, stay text.
TEST(DatasetValueTest, ReadsCellsAsPeopleWriteThem) {
    // The expected reading: the number for numbers, the UTC day for dates, nothing otherwise.
    struct Case {
        // The currency sign in one case is a separate literal from its digits, because a hex
        // escape takes in the hex digits that follow it.
        std::string text;
        Kind kind;
        std::string expected;
    } cases[] = {
        {"", Kind::missing, ""}, {"   ", Kind::missing, ""}, {"N/A", Kind::missing, ""}, {"null", Kind::missing, ""},
        {"-", Kind::missing, ""}, {"42", Kind::number, "42"}, {" -3.5 ", Kind::number, "-3.5"}, {"+7", Kind::number, "7"},
        {"1,234.50", Kind::number, "1234.5"}, {"$1,200", Kind::number, "1200"}, {"\xE2\x82\xAC" "99.90", Kind::number, "99.9"},
        {"(250.00)", Kind::number, "-250"}, {"12%", Kind::number, "12"}, {"1e3", Kind::number, "1000"},
        {"1,23", Kind::text, ""}, {"12 units", Kind::text, ""}, {"SO-10001", Kind::text, ""}, {"North", Kind::text, ""},
        {"NA", Kind::text, ""}, {"2024-03-01", Kind::date, "2024-03-01"}, {"2024/3/9", Kind::date, "2024-03-09"},
        {"2024-03-01T23:30:00+02:00", Kind::date, "2024-03-01"}, {"2024-03-01 08:15", Kind::date, "2024-03-01"},
        {"05/04/2024", Kind::date, "2024-04-05"}, {"04/25/2024", Kind::date, "2024-04-25"},
        {"2024-02-30", Kind::text, ""}, {"2024-13-01", Kind::text, ""}, {"31/31/2024", Kind::text, ""},
    };
    for (const Case& c : cases) {
        DatasetValue value = parse_dataset_value(c.text);
        EXPECT_EQ(value.kind, c.kind) << c.text;
        if (c.kind == Kind::number) {
            EXPECT_DOUBLE_EQ(value.number, std::stod(c.expected)) << c.text;
        } else if (c.kind == Kind::date) {
            // Only the day is compared. 23:30 at +02:00 is 21:30 UTC, which is still 1 March.
            EXPECT_EQ(iso8601(value.date_ms).substr(0, 10), c.expected) << c.text;
        }
    }
    EXPECT_EQ(parse_dataset_value("  North ").text, "North");
    EXPECT_EQ(dataset_value_of(nlohmann::json(12.5)).number, 12.5);
    // JSON has a type for booleans but the dataset kinds used here do not, so true counts as text.
    // JSON null counts as a missing value.
    EXPECT_EQ(dataset_value_of(nlohmann::json(true)).kind, Kind::text);
    EXPECT_FALSE(dataset_value_of(nlohmann::json()).present());
}

class OrganisationRecordsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the folder path, the database, then the
    // two stores that use it. The comma expression creates the folder before the database file is
    // opened in it. The time and the test's name keep the folders of different tests apart.
    OrganisationRecordsTest()
        : folder(std::filesystem::temp_directory_path() / ("halvex-datasets-" + std::to_string(now_ms()) + "-" +
                                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          database((std::filesystem::create_directories(folder), folder / "halvex.db")),
          documents(database),
          settings(database) {
        // Creates the tables, so it has to run before a test stores anything.
        migrate(database);
    }
    ~OrganisationRecordsTest() override { std::filesystem::remove_all(folder); }

    // Writes each record under an id made of organisation, source and position. The positions are
    // not padded, so sorting by id as text would put 10 before 2.
    void store(const FileImportRecords& import, const std::string& organisation) {
        int index = 0;
        for (const nlohmann::json& document : import.documents)
            ASSERT_TRUE(documents.create("integration_data", organisation + "-" + import.config_entry["id"].get<std::string>() + "-" +
                                                                 std::to_string(index++),
                                         document, "user-1"));
    }

    std::filesystem::path folder;
    Database database;
    DocumentStore documents;
    SettingsStore settings;
};

TEST_F(OrganisationRecordsTest, GroupsTheOrganisationsRecordsIntoTypedSources) {
    Table orders{{"order_id", "order_date", "region", "amount"}, {}};
    // Row 1 is SO-1, 2024-02-15, North, 101. Months run from 1 to 9, which suits the fixed zero
    // before them, and each fiftieth row, starting with row 0, has an empty region.
    for (int row = 0; row < 305; ++row)
        orders.rows.push_back({"SO-" + std::to_string(row), "2024-0" + std::to_string(1 + row % 9) + "-15", row % 50 == 0 ? "" : "North",
                               std::to_string(100 + row)});
    FileImportRecords import = csv_import_records("orders.csv", orders, "file_orders", "org-1", now_ms());
    store(import, "org-1");
    // The same table under another organisation, which must not show up in what is read for org-1.
    store(csv_import_records("other.csv", orders, "file_other", "org-2", now_ms()), "org-2");
    // A connected system's records: JSON numbers, members in another order, no row index.
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(documents.create("integration_data", "sync-" + std::to_string(index),
                                     {{"integration_id", "erp1"}, {"endpoint_id", "invoices"}, {"organisation_id", "org-1"},
                                      {"source_type", "sage"}, {"data_type", "invoices"},
                                      {"raw_data", nlohmann::ordered_json{{"total", 10.5 * index}, {"number", "INV-" + std::to_string(index)}}.dump()}},
                                     "user-1"));
    nlohmann::json renamed = import.config_entry;
    renamed["name"] = "Sales orders";
    renamed["ai_feed_enabled"] = false;
    // The client stores the list as JSON text of an array.
    settings.upsert("user-1", "org-1", "integrations_config", nlohmann::json(nlohmann::json::array({renamed}).dump()).dump());

    OrganisationRecords records = read_organisation_records(documents, settings, "user-1", "org-1");
    ASSERT_EQ(records.sources.size(), 2u);
    const DatasetSource& file = records.sources[0];
    // The name and the feed switch come from the settings entry, which overrides what the records
    // say.
    EXPECT_EQ(file.name, "Sales orders");
    EXPECT_EQ(file.type, "csv");
    EXPECT_TRUE(file.configured);
    EXPECT_FALSE(file.ai_feed_enabled);
    EXPECT_EQ(file.columns, (std::vector<std::string>{"order_id", "order_date", "region", "amount"}));
    // Kinds are worked out from the cells: amounts were stored as text and still make a number
    // column, and the empty regions do not change the kind of theirs.
    EXPECT_EQ(file.column_kinds, (std::vector<Kind>{Kind::text, Kind::date, Kind::text, Kind::number}));
    // 300 of the 305 rows are stored; the real count survives in total_rows.
    ASSERT_EQ(file.rows.size(), 300u);
    EXPECT_EQ(file.total_rows, 305u);
    EXPECT_TRUE(file.truncated);
    // The last row is SO-299, so rows follow their position in the file and not the text order of
    // their ids.
    EXPECT_EQ(file.rows[299][0].text, "SO-299");
    EXPECT_FALSE(file.rows[0][2].present());
    EXPECT_DOUBLE_EQ(file.rows[1][3].number, 101);

    const DatasetSource& erp = records.sources[1];
    EXPECT_EQ(erp.name, "invoices");
    EXPECT_EQ(erp.type, "sage");
    EXPECT_FALSE(erp.configured);
    // Without a settings entry a source counts as not configured, but its feed is on.
    EXPECT_TRUE(erp.ai_feed_enabled);
    // The order in which the record was written; sorted by name, number would come first.
    EXPECT_EQ(erp.columns, (std::vector<std::string>{"total", "number"}));
    EXPECT_EQ(erp.column_kinds, (std::vector<Kind>{Kind::number, Kind::text}));
    EXPECT_EQ(erp.total_rows, 3u);
    // Counts rows that are stored, 300 and 3, and not the 308 that the sources report in total.
    EXPECT_EQ(records.stored_rows(), 303u);

    EXPECT_TRUE(read_organisation_records(documents, settings, "user-3", "org-3").sources.empty());
}

}  // namespace

// The separator is found from the text itself. With semicolons, the comma in 1,5 belongs to the
// cell. A byte order mark, carriage returns and blank lines leave no trace, a doubled quote inside
// a quoted cell stands for one, and a quoted cell may run over a line break.
TEST(DelimitedTextTest, ReadsTheCellsOfCommaSemicolonAndTabFiles) {
    struct Case {
        std::string text;
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"a,b\n1,2\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"\xEF\xBB\xBFname;amount\r\nAnn;1,5\r\n\r\nBob;2\r\n", {"name", "amount"}, {{"Ann", "1,5"}, {"Bob", "2"}}},
        {"x\ty\n\"a\ttab\"\t\"say \"\"hi\"\"\"\n", {"x", "y"}, {{"a\ttab", "say \"hi\""}}},
        // A quote opens a quoted part only at the start of a cell; a short row is filled, a long one cut.
        {"a,b\n5\" pole,x\nonly\n1,2,3\n", {"a", "b"}, {{"5\" pole", "x"}, {"only", ""}, {"1", "2"}}},
        {"a,b\n\"multi\nline\",2", {"a", "b"}, {{"multi\nline", "2"}}},
    };
    for (const Case& c : cases) {
        // The two numbers are the most rows and the most columns to keep.
        auto read = read_delimited_text(c.text, 100, 100);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->header, c.header) << c.text;
        EXPECT_EQ(read->rows, c.rows) << c.text;
    }
    // With no header line to read there is no result at all, rather than an empty table.
    EXPECT_FALSE(read_delimited_text("", 10, 10));
    EXPECT_FALSE(read_delimited_text("\n\n", 10, 10));
}

TEST(DelimitedTextTest, KeepsWithinItsBoundsOnHostileInput) {
    std::string many = "n\n";
    for (int i = 0; i < 5000; ++i) many += std::to_string(i) + "\n";
    auto rows = read_delimited_text(many, 100, 10);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows.size(), 100u);
    EXPECT_EQ(rows->total_rows, 5000u) << "the rows beyond the kept ones are still counted";
    std::string header;
    // 100,000 names, of which the column bound keeps the first 50.
    for (int i = 0; i < 100'000; ++i) header += "c,";
    auto wide = read_delimited_text(header + "\n1", 10, 50);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->header.size(), 50u);
    // The quote is never closed, so the million characters after it become one cell of a single
    // row.
    auto unclosed = read_delimited_text("a\n\"" + std::string(1'000'000, 'x'), 10, 10);
    ASSERT_TRUE(unclosed) << "an unclosed quote ends with the text, in one pass";
    EXPECT_EQ(unclosed->rows.size(), 1u);
}

}  // namespace halvex::test
