#include <gtest/gtest.h>

#include <cstdio>

#include "support/dataset_api_test.h"

namespace halvex::test {

namespace {

constexpr std::size_t visit_rows = 120'000;
// Rows from here on are seen at a clinic no earlier row names, and one of them has the largest fee.
constexpr std::size_t late_clinic_from = 110'000;
constexpr std::size_t largest_fee_row = 115'123;
constexpr int largest_fee = 990'000;
// Visits never cancelled: only rows from here on, none of which the analyst reads questions with.
constexpr std::size_t uncancelled_from = 100'000;
bool cancelled(std::size_t row) { return row < uncancelled_from || row % 1000 != 500; }

// A narrow file of clinic visits, larger than the analyst used to read into memory for a question.
ImportedFile visits_file(const std::string& name, std::size_t rows, int fee_offset = 0) {
    ImportedFile file{name,
                      {{{"name", "Clinic"}, {"kind", "text"}},
                       {{"name", "Fee"}, {"kind", "number"}},
                       {{"name", "Seen on"}, {"kind", "date"}},
                       {{"name", "Cancelled on"}, {"kind", "date"}}},
                      {}};
    const char* clinics[] = {"Harbour", "Hill", "Market"};
    file.rows.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        char day[16];
        std::snprintf(day, sizeof day, "2024-%02zu-%02zu", row % 12 + 1, row % 28 + 1);
        bool late = row >= late_clinic_from && row % 1000 == 0;
        std::string clinic = late ? "Lakeside" : clinics[row % 3];
        int fee = row == largest_fee_row ? largest_fee : late ? static_cast<int>(row / 1000) : static_cast<int>(row % 50) + 1 + fee_offset;
        file.rows.push_back({clinic, fee, day, cancelled(row) ? nlohmann::json(day) : nlohmann::json(nullptr)});
    }
    return file;
}

long long total_fee(const ImportedFile& file, const std::string& clinic = "") {
    long long total = 0;
    for (const auto& row : file.rows)
        if (clinic.empty() || row[0] == clinic) total += row[1].get<long long>();
    return total;
}

bool says_partial(const std::string& answer) {
    return answer.find("based on the first") != std::string::npos || answer.find("first 300") != std::string::npos;
}

}  // namespace

// Questions on a file kept whole run on its kept table in place, over every row.
class KeptTableAnswersTest : public DatasetApiTest {};

TEST_F(KeptTableAnswersTest, AnswersOverEveryRowOfAFileLargerThanTheOldInMemoryCap) {
    ImportedFile file = visits_file("Clinic visits.csv", visit_rows);
    Reply finished = api().import_whole(file);
    ASSERT_EQ(finished.status, 200) << finished.text;
    std::string id = finished.body["dataset"]["id"];

    struct Case {
        std::string question;
        std::string figure;  // as the answer prints it in bold
    };
    const Case cases[] = {
        {"What is the total fee in Clinic visits?", "**" + with_thousands(total_fee(file)) + "**"},
        // A value first seen far beyond the rows the analyst reads questions with.
        {"What is the total fee in Lakeside in Clinic visits?", "**" + with_thousands(total_fee(file, "Lakeside")) + "**"},
        {"How many visits in Lakeside in Clinic visits?", "**10 "},
        // A record beyond the first 100,000 rows, printed from the kept table.
        {"Which visit had the largest fee in Clinic visits?", "**" + with_thousands(largest_fee) + "**"},
        // Empty dates only beyond the rows read with: the filter still counts on every row.
        {"How many visits were cancelled in Clinic visits?", "**" + with_thousands(visit_rows - (visit_rows - uncancelled_from) / 1000) + " "},
    };
    for (const Case& c : cases) {
        std::string answer = api().ask(c.question);
        EXPECT_NE(answer.find(c.figure), std::string::npos) << c.question << "\n" << answer;
        EXPECT_NE(answer.find(with_thousands(visit_rows)), std::string::npos) << c.question << "\n" << answer;
        EXPECT_FALSE(says_partial(answer)) << c.question << "\n" << answer;
    }

    ASSERT_EQ(api().remove(id).status, 200);
    std::string after = api().ask("What is the total fee in Clinic visits?");
    EXPECT_EQ(after.find(with_thousands(total_fee(file))), std::string::npos) << after;
}

TEST_F(KeptTableAnswersTest, AReplacedFileAnswersWithItsNewRowsAndEachOrganisationWithItsOwn) {
    ImportedFile first = visits_file("Clinic visits.csv", 500);
    Reply kept = api().import_whole(first);
    ASSERT_EQ(kept.status, 200) << kept.text;
    std::string id = kept.body["dataset"]["id"];
    ASSERT_NE(api().ask("What is the total fee in Clinic visits?").find(with_thousands(total_fee(first))), std::string::npos);

    // Another organisation keeps a file of the same name: neither reads the other's table.
    TestUser other = sign_up(client, "Other");
    DatasetApi theirs(client, other, create_organisation(client, other, "Other Co"));
    ImportedFile their_file = visits_file("Clinic visits.csv", 700, 3);
    ASSERT_EQ(theirs.import_whole(their_file).status, 200);

    ImportedFile second = visits_file("Clinic visits.csv", 800, 1000);
    Reply replaced = api().import_whole(second, {{"replaceId", id}});
    ASSERT_EQ(replaced.status, 200) << replaced.text;

    struct Case {
        const DatasetApi& asker;
        long long expected;
        long long never;
    };
    DatasetApi ours = api();
    const Case cases[] = {{ours, total_fee(second), total_fee(first)}, {theirs, total_fee(their_file), total_fee(second)}};
    for (const Case& c : cases) {
        std::string answer = c.asker.ask("What is the total fee in Clinic visits?");
        EXPECT_NE(answer.find("**" + with_thousands(c.expected) + "**"), std::string::npos) << answer;
        EXPECT_EQ(answer.find(with_thousands(c.never)), std::string::npos) << answer;
        EXPECT_FALSE(says_partial(answer)) << answer;
    }
}

}  // namespace halvex::test
