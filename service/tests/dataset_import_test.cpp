/*
 * Drives file imports through the datasets API of a running service: an import is started with its
 * columns, filled with batches of rows and then finished. Only the finish makes the dataset
 * visible or swaps in a replacement. The tests look at the result from several sides, namely the
 * dataset list, the preview, the stored records, the source list and the agent's answers, which
 * have to agree on the row count. The rows are generated by a fixed formula, so expected totals
 * are computed from the same file that was sent. Further tests cover cancelled and abandoned
 * imports, access by other organisations, the row quota and malformed requests.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/dataset_api_test.h"
#include "support/profile_arguments.h"

namespace halvex::test {

namespace {

// Rows of a sales file: region, amount (a whole number, so totals print exactly), day and a yes/no flag.
ImportedFile sales_file(const std::string& name, std::size_t rows, int amount_offset = 0) {
    // A name, four typed columns and no rows yet; the cells pushed below must follow this column
    // order.
    ImportedFile file{name,
                      {{{"name", "Region"}, {"kind", "text"}}, {{"name", "Amount"}, {"kind", "number"}}, {{"name", "Day"}, {"kind", "date"}},
                       {{"name", "Paid"}, {"kind", "boolean"}}},
                      {}};
    const char* regions[] = {"North", "South", "East", "West"};
    // Each column repeats with its own period. Row 13, for example, becomes South, 14, 2024-02-14,
    // false: 13 % 4 is 1, 13 % 97 + 1 is 14, the month is 13 % 12 + 1, the day 13 % 28 + 1, and 13
    // is not divisible by 3. Days stop at 28, so the date exists in each month.
    for (std::size_t row = 0; row < rows; ++row) {
        char day[16];
        std::snprintf(day, sizeof day, "2024-%02zu-%02zu", row % 12 + 1, row % 28 + 1);
        // An offset shifts each amount, which lets a test tell two files of the same name apart by
        // their totals.
        file.rows.push_back({regions[row % 4], static_cast<int>(row % 97) + 1 + amount_offset, day, row % 3 == 0});
    }
    return file;
}

// Adds up column 1, the amount. For 20,000 rows without an offset that is 206 full rounds of 1 to
// 97 (4,753 each) plus 1 to 18, so 979,289.
long long total_amount(const ImportedFile& file) {
    long long total = 0;
    for (const auto& row : file.rows) total += row[1].get<long long>();
    return total;
}

}  // namespace

class DatasetImportTest : public DatasetApiTest {};

TEST_F(DatasetImportTest, KeepsEveryRowOfABatchedImportAndAnswersOverAllOfThem) {
    ImportedFile file = sales_file("Regional sales.csv", 20000);
    // The file is far larger than the 300 rows stored as records, so a total taken from the
    // records alone would be 14,304 instead of 979,289.
    Reply finished = api().import_whole(file);
    ASSERT_EQ(finished.status, 200) << finished.text;
    const nlohmann::json& dataset = finished.body["dataset"];
    // The dataset's name drops the extension, while the endpoint_id of the records below keeps it.
    EXPECT_EQ(dataset["name"], "Regional sales");
    EXPECT_EQ(dataset["rows"], 20000);
    EXPECT_EQ(dataset["kept"], true);
    EXPECT_EQ(dataset["columns"], file.columns);

    // The records other readers rely on: the first 300 rows and the summary record of the whole file.
    std::vector<nlohmann::json> records = api().records(dataset["id"]);
    ASSERT_EQ(records.size(), 301u);
    std::size_t summaries = 0;
    for (const auto& record : records) {
        // raw_data is JSON held as text inside the record, so it needs a parse of its own. Only
        // the summary has a truncated member; row records carry the whole file's count in
        // _totalRows instead.
        nlohmann::json raw = nlohmann::json::parse(record["raw_data"].get<std::string>());
        if (raw.contains("truncated")) {
            ++summaries;
            EXPECT_EQ(raw["totalRows"], 20000);
            EXPECT_EQ(raw["storedRows"], 300);
        } else {
            EXPECT_EQ(raw["_totalRows"], 20000);
        }
        EXPECT_EQ(record["endpoint_id"], "csv_Regional sales.csv");
    }
    EXPECT_EQ(summaries, 1u);
    nlohmann::json list = api().source_list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], dataset["id"]);
    EXPECT_EQ(list[0]["type"], "csv");

    std::string answer = api().ask("What is the total amount in Regional sales?");
    EXPECT_NE(answer.find(with_thousands(total_amount(file))), std::string::npos) << answer;
    EXPECT_NE(answer.find("20,000"), std::string::npos) << answer;
    // An answer that names this phrase would have been worked out from part of the rows.
    EXPECT_EQ(answer.find("based on the first"), std::string::npos) << answer;

    // North is each fourth row, 5,000 of them, and their amounts add up to 244,864. The filter
    // therefore has to run over the whole file too.
    long long north = 0;
    for (const auto& row : file.rows)
        if (row[0] == "North") north += row[1].get<long long>();
    std::string filtered = api().ask("What is the total amount in the North in Regional sales?");
    EXPECT_NE(filtered.find(with_thousands(north)), std::string::npos) << filtered;
}

TEST_F(DatasetImportTest, ListsEverySourceOnceWithItsExactRowCount) {
    // The sizes sit on both sides of the 300-record limit, with the empty file as the lowest case.
    // An empty file leaves no records and still has to be listed, with 0 rows.
    for (std::size_t rows : {0u, 1u, 300u, 301u}) {
        ImportedFile file = sales_file("File of " + std::to_string(rows) + ".csv", rows);
        Reply finished = api().import_whole(file);
        ASSERT_EQ(finished.status, 200) << rows << ": " << finished.text;
        std::string id = finished.body["dataset"]["id"];
        nlohmann::json listed = api().listed(id);
        ASSERT_TRUE(listed.is_object()) << rows;
        EXPECT_EQ(listed["rows"], rows);
        // Up to 300 rows there is one record per row and no summary. At 301 rows there are 300 row
        // records plus the summary, which happens to make 301 again.
        EXPECT_EQ(api().records(id).size(), std::min<std::size_t>(rows, 300) + (rows > 300 ? 1 : 0)) << rows;
        EXPECT_EQ(api().preview(id).body["totalRows"], rows);
    }
    Reply all = api().list();
    ASSERT_EQ(all.status, 200);
    std::set<std::string> ids;
    // An import is held as a dataset and also as records under the same id, so the list has to
    // merge the two. insert reports false in second when the id was already there.
    for (const auto& dataset : all.body["datasets"]) EXPECT_TRUE(ids.insert(dataset["id"]).second) << "listed twice: " << dataset;
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(DatasetImportTest, CountsAFileImportedAsRecordsOnlyByItsSummary) {
    // A file stored the way a service without the datasets API stores it: 300 records and a summary.
    nlohmann::ordered_json summary = {{"headers", {"Region", "Amount"}}, {"totalRows", 1234}, {"storedRows", 300}, {"truncated", true}};
    // Takes ordered_json because plain json sorts its members by name, which would lose the column
    // order that the stored text carries.
    auto store = [&](const nlohmann::ordered_json& raw) {
        nlohmann::json data = {{"integration_id", "file_fallback"}, {"endpoint_id", "csv_old.csv"}, {"source_type", "csv"}, {"data_type", "old"},
                               {"organisation_id", organisation}, {"raw_data", raw.dump()}, {"record_key", "k"}, {"label", "l"}, {"synced_at", "2024-05-01T00:00:00.000Z"}};
        Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}}, user.session());
        // A failed ASSERT leaves only this lambda; the loop that calls it goes on.
        ASSERT_EQ(stored.status, 201) << stored.text;
    };
    // Members in the file's column order, as the Web UI writes a row.
    for (int row = 0; row < 300; ++row) {
        nlohmann::ordered_json raw;
        raw["Region"] = "North";
        raw["Amount"] = std::to_string(row);
        raw["_rowIndex"] = row;
        raw["_totalRows"] = 1234;
        store(raw);
    }
    store(summary);
    nlohmann::json listed = api().listed("file_fallback");
    ASSERT_TRUE(listed.is_object());
    // The count comes from the file's stated total, not from the 300 row records or the 301
    // records altogether.
    EXPECT_EQ(listed["rows"], 1234);
    EXPECT_EQ(listed["kept"], false);
    EXPECT_EQ(listed["type"], "csv");
    Reply preview = api().preview("file_fallback", "3");
    ASSERT_EQ(preview.status, 200) << preview.text;
    // Amounts were stored as text and are shown as text. The members starting with an underscore
    // are bookkeeping and do not turn up as cells.
    EXPECT_EQ(preview.body["rows"], nlohmann::json::parse(R"([["North","0"],["North","1"],["North","2"]])"));
    EXPECT_EQ(preview.body["totalRows"], 1234);
}

TEST_F(DatasetImportTest, SwapsAReplacementInOnlyWhenItFinishes) {
    ImportedFile first = sales_file("Orders.csv", 40);
    Reply kept = api().import_whole(first);
    ASSERT_EQ(kept.status, 200) << kept.text;
    std::string id = kept.body["dataset"]["id"];

    // Same name, but 60 rows and amounts from 1001 up: the totals are 820 for the first file and
    // 61,830 for this one, so an answer shows which file it came from.
    ImportedFile second = sales_file("Orders.csv", 60, 1000);
    Reply started = api().start(second, {{"replaceId", id}});
    ASSERT_EQ(started.status, 201) << started.text;
    // The replacement keeps the id of the dataset it replaces, so references to that id go on
    // working.
    EXPECT_EQ(started.body["datasetId"], id);
    std::string import_id = started.body["importId"];
    // Sent by hand rather than with import_whole, because the test has to look at the state
    // between the last row and the finish.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : second.rows) rows.push_back(row);
    ASSERT_EQ(api().send(import_id, rows).status, 200);

    // Every row has arrived, but until the finish the old file answers.
    EXPECT_EQ(api().listed(id)["rows"], 40);
    std::string before = api().ask("What is the total amount in Orders?");
    EXPECT_NE(before.find(with_thousands(total_amount(first))), std::string::npos) << before;

    Reply finished = api().finish(import_id);
    ASSERT_EQ(finished.status, 200) << finished.text;
    EXPECT_EQ(api().listed(id)["rows"], 60);
    // The swap happens in place and leaves no second entry in either list.
    EXPECT_EQ(api().list().body["datasets"].size(), 1u);
    EXPECT_EQ(api().source_list().size(), 1u);
    std::string after = api().ask("What is the total amount in Orders?");
    EXPECT_NE(after.find(with_thousands(total_amount(second))), std::string::npos) << after;

    std::vector<std::string> actions;
    Reply log = client.api("GET", "/agent/audit?limit=10", user.jwt);
    ASSERT_EQ(log.status, 200) << log.text;
    for (const auto& entry : log.body["data"]) actions.push_back(entry["action"]);
    // The first import and the replacement are logged as different actions. Their order in the log
    // is not checked.
    EXPECT_NE(std::find(actions.begin(), actions.end(), "dataset.imported"), actions.end()) << nlohmann::json(actions);
    EXPECT_NE(std::find(actions.begin(), actions.end(), "dataset.replaced"), actions.end()) << nlohmann::json(actions);
}

TEST_F(DatasetImportTest, ACancelledFailedOrAbandonedReplacementLeavesThePreviousDataset) {
    ImportedFile first = sales_file("Stock.csv", 25);
    Reply kept = api().import_whole(first);
    ASSERT_EQ(kept.status, 200) << kept.text;
    std::string id = kept.body["dataset"]["id"];
    ImportedFile second = sales_file("Stock.csv", 50, 500);
    nlohmann::json half = nlohmann::json::array();
    // Named half, but it holds 20 of the 50 declared rows; what matters is that the import stays
    // short of its count.
    for (std::size_t row = 0; row < 20; ++row) half.push_back(second.rows[row]);

    // Opens a replacement and leaves it incomplete. It returns a value, so it has to use EXPECT:
    // the ASSERT macros return without one.
    auto replacement = [&] {
        Reply started = api().start(second, {{"replaceId", id}});
        EXPECT_EQ(started.status, 201) << started.text;
        std::string import_id = started.body["importId"];
        EXPECT_EQ(api().send(import_id, half).status, 200);
        return import_id;
    };
    // Takes the API object as a parameter so that the same check can run against the restarted
    // service. The first amount is 1 in the old file and 501 in the new one, and 25 rows are few
    // enough to have no summary record.
    auto unchanged = [&](const DatasetApi& datasets, const std::string& when) {
        EXPECT_EQ(datasets.listed(id)["rows"], 25) << when;
        EXPECT_EQ(datasets.records(id).size(), 25u) << when;
        EXPECT_EQ(datasets.preview(id, "1").body["rows"][0][1], first.rows[0][1]) << when;
    };

    std::string cancelled = replacement();
    EXPECT_EQ(api().cancel(cancelled).status, 204);
    // A cancelled import id is gone, and is answered like one that never existed.
    EXPECT_EQ(api().send(cancelled, half).status, 404);
    unchanged(api(), "after a cancel");

    std::string incomplete = replacement();
    // 20 rows have arrived where 50 were declared, so the finish is refused. That does not block
    // the dataset: the next replacement of it can still be started.
    Reply early = api().finish(incomplete);
    EXPECT_EQ(early.status, 409) << early.text;
    unchanged(api(), "after finishing with rows missing");

    // A restart drops imports nobody can go on with.
    std::string abandoned = replacement();
    service.kill_hard();
    service.start();
    // The port is read again after the restart, and a new client is made for it.
    ServiceClient restarted(service.port());
    DatasetApi after(restarted, user, organisation);
    EXPECT_EQ(after.send(abandoned, half).status, 404);
    EXPECT_EQ(after.finish(abandoned).status, 404);
    unchanged(after, "after a restart");
}

TEST_F(DatasetImportTest, RefusesAnotherOrganisationsMembers) {
    ImportedFile file = sales_file("Private.csv", 5);
    Reply started = api().start(file);
    ASSERT_EQ(started.status, 201) << started.text;
    std::string import_id = started.body["importId"];

    TestUser other = sign_up(client, "Other");
    std::string their_organisation = create_organisation(client, other, "Other Co");
    // A valid user of one organisation naming another one. Made-up dataset ids get 403 rather than
    // 404 here, so membership is settled before the id is looked up.
    DatasetApi intruder(client, other, organisation);
    EXPECT_EQ(intruder.start(file).status, 403);
    EXPECT_EQ(intruder.list().status, 403);
    EXPECT_EQ(intruder.preview("anything").status, 403);
    EXPECT_EQ(intruder.remove("anything").status, 403);
    // Someone else's import is not theirs to add to, finish or cancel.
    DatasetApi own(client, other, their_organisation);
    nlohmann::json rows = nlohmann::json::array({file.rows[0]});
    // Here the user is a member of the organisation named, but the import belongs to another. The
    // 404 is the same as for an unknown id and does not reveal that the import exists.
    EXPECT_EQ(own.send(import_id, rows).status, 404);
    EXPECT_EQ(own.finish(import_id).status, 404);
    EXPECT_EQ(own.cancel(import_id).status, 404);
    // Without a token the answer is 401; the 403 above is for a known user who is not a member.
    EXPECT_EQ(client.api("GET", "/datasets?organisationId=" + organisation, "").status, 401);
}

TEST_F(DatasetImportTest, PreviewsAndDeletesASourceWithEverythingItHeld) {
    // 320 rows are past the 300 stored as records, so the counts below show whether the whole file
    // is meant or just its records.
    ImportedFile file = sales_file("Returns.csv", 320);
    Reply finished = api().import_whole(file);
    ASSERT_EQ(finished.status, 200) << finished.text;
    std::string id = finished.body["dataset"]["id"];

    Reply preview = api().preview(id, "2");
    ASSERT_EQ(preview.status, 200) << preview.text;
    EXPECT_EQ(preview.body["columns"], file.columns);
    EXPECT_EQ(preview.body["totalRows"], 320);
    // Rows 0 and 1 of the generated file. Amounts stay numbers, while the yes/no flag comes back
    // as text.
    EXPECT_EQ(preview.body["rows"], nlohmann::json::parse(R"([["North",1,"2024-01-01","true"],["South",2,"2024-02-02","false"]])"));
    // 50 rows is both the default and the most a preview gives; asking for 51 is refused, not cut
    // down to 50.
    EXPECT_EQ(api().preview(id).body["rows"].size(), 50u);
    EXPECT_EQ(api().preview(id, "51").status, 400);
    EXPECT_EQ(api().preview("file_unknown").status, 404);

    Reply removed = api().remove(id);
    ASSERT_EQ(removed.status, 200) << removed.text;
    // Counts the rows of the file, not the 300 row records and their summary.
    EXPECT_EQ(removed.body["deletedRows"], 320);
    EXPECT_TRUE(api().list().body["datasets"].empty());
    EXPECT_TRUE(api().records(id).empty());
    EXPECT_TRUE(api().source_list().empty());
    EXPECT_EQ(api().preview(id).status, 404);
    EXPECT_EQ(api().remove(id).status, 404);
    // The newest entry is still the deletion, so the repeated remove that got 404 added nothing to
    // the log.
    nlohmann::json latest = client.api("GET", "/agent/audit?limit=1", user.jwt).body["data"][0];
    EXPECT_EQ(latest["action"], "dataset.deleted");
    EXPECT_NE(latest["summary"].get<std::string>().find("320 rows"), std::string::npos) << latest;
}

TEST(DatasetQuotaTest, RefusesAnImportPastTheOrganisationsKeptRowsBeforeWritingAnything) {
    // Starts a service of its own, because the limit of 1,000 kept rows is a setting of the
    // process and would get in the way of the other tests.
    ServiceProcess service{profile_arguments("kept-rows-1000", "KEPT_ROWS_PER_ORGANISATION=1000")};
    ServiceClient client{service.port()};
    TestUser user = sign_up(client);
    DatasetApi api(client, user, create_organisation(client, user));

    // The refusal comes at the start, from the declared count of 1,001, before a single row is
    // sent.
    Reply refused = api.start(sales_file("Too big.csv", 1001));
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.body["error"], "dataset_storage_full");
    EXPECT_NE(refused.body["message"].get<std::string>().find("1,000"), std::string::npos) << refused.text;
    EXPECT_TRUE(api.list().body["datasets"].empty());
    EXPECT_TRUE(api.source_list().empty());

    ASSERT_EQ(api.import_whole(sales_file("Fits.csv", 600)).status, 200);
    // An import in progress holds its declared rows too.
    ASSERT_EQ(api.start(sales_file("Half.csv", 300)).status, 201);
    // 600 kept rows and 300 declared ones make 900, so 101 more would reach 1,001, one past the
    // limit.
    EXPECT_EQ(api.start(sales_file("More.csv", 101)).status, 413);
    // The started import takes up quota but is not listed until it is finished.
    EXPECT_EQ(api.list().body["datasets"].size(), 1u);
}

TEST_F(DatasetImportTest, AnswersHostileBodiesWithAClearClientError) {
    ImportedFile file = sales_file("Hostile.csv", 10);
    Reply started = api().start(file);
    ASSERT_EQ(started.status, 201) << started.text;
    std::string import_id = started.body["importId"];
    std::string huge_cell(10 * 1024 * 1024, 'x');
    nlohmann::json too_many = nlohmann::json::array();
    // One row past the 5,000 a batch may hold.
    for (int row = 0; row < 5001; ++row) too_many.push_back(file.rows[0]);
    nlohmann::json eleven = nlohmann::json::array();
    // One row more than the 10 this import declared.
    for (int row = 0; row < 11; ++row) eleven.push_back(file.rows[0]);
    nlohmann::json wide_row = file.rows[0];
    // Added to the four proper cells, these make a row of 100,004.
    for (int cell = 0; cell < 100'000; ++cell) wide_row.push_back(cell);

    struct Case {
        const char* what;
        nlohmann::json rows;
        int status;
    };
    // Rows of the wrong shape are answered with 400, and batches that are too large in some way
    // with 413. The same open import receives them one after another, so no refusal may close it.
    std::vector<Case> cases = {
        {"a row with a cell missing", nlohmann::json::array({{"North", 1, "2024-01-01"}}), 400},
        {"a row of 100,004 cells", nlohmann::json::array({wide_row}), 400},
        {"a row that is not a list", nlohmann::json::array({{{"Region", "North"}}}), 400},
        {"rows that are not a list", "North,1", 400},
        {"a cell that is an object", nlohmann::json::array({{"North", {{"a", 1}}, "2024-01-01", true}}), 400},
        {"a 10 MB cell", nlohmann::json::array({{huge_cell, 1, "2024-01-01", true}}), 413},
        {"more than 5,000 rows", too_many, 413},
        {"more rows than declared", eleven, 413},
    };
    for (const Case& c : cases) {
        Reply reply = api().send(import_id, c.rows);
        // The reply text is cut to 300 characters to keep a failure readable.
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text.substr(0, 300);
        EXPECT_TRUE(reply.body.is_object() && reply.body["message"].is_string()) << c.what;
    }
    EXPECT_EQ(api().send("unknown-import", nlohmann::json::array()).status, 404);
    // The body is a proper JSON object, but has no rows in it.
    EXPECT_EQ(client.api("POST", "/datasets/imports/" + import_id + "/rows", user.jwt, nlohmann::json{{"cells", 1}}).status, 400);
    // Nothing of the refused batches was kept.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : file.rows) rows.push_back(row);
    // The full 10 rows fit only if none were counted before: a single row kept from a refused
    // batch would take the import past its declared count.
    Reply sent = api().send(import_id, rows);
    ASSERT_EQ(sent.status, 200) << sent.text;
    EXPECT_EQ(sent.body["rowsReceived"], 10);

    nlohmann::json too_many_columns = nlohmann::json::array();
    // The names c0 to c2000 are all different, so the number of columns is the only thing wrong
    // here.
    for (int column = 0; column < 2001; ++column) too_many_columns.push_back({{"name", "c" + std::to_string(column)}, {"kind", "text"}});
    std::vector<std::pair<const char*, nlohmann::json>> bad_starts = {
        {"no columns", {{"columns", nlohmann::json::array()}}},
        {"2,001 columns", {{"columns", too_many_columns}}},
        {"a duplicate column", {{"columns", {{{"name", "A"}, {"kind", "text"}}, {{"name", "A"}, {"kind", "number"}}}}}},
        {"an empty column name", {{"columns", {{{"name", ""}, {"kind", "text"}}}}}},
        {"an unknown kind", {{"columns", {{{"name", "A"}, {"kind", "money"}}}}}},
        {"a negative row count", {{"totalRows", -1}}},
        {"an unknown type", {{"type", "pdf"}}},
        {"a source to replace that is not a file of this organisation", {{"replaceId", "file_nowhere"}}},
    };
    // Each case spoils one field of an otherwise good start request, so the 400 can be put down to
    // that field.
    for (const auto& [what, extra] : bad_starts) {
        Reply reply = api().start(file, extra);
        EXPECT_EQ(reply.status, 400) << what << ": " << reply.text.substr(0, 300);
    }
}

}  // namespace halvex::test
