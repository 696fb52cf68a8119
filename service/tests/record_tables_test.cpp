/*
 * Checks when tables built from an organisation's stored records may still be used and when they
 * are stale. Every build is stamped with the organisation's record version, and a build is served
 * only while that version is still the current one. The fixture wraps the three steps: reading the
 * version, rebuilding, and looking up the current build. The tests then write, move and delete
 * records between those steps, and compare the tables the database holds with the builds that
 * should remain.
 */
#include <functional>
#include <set>

#include "datasets/record_tables.h"
#include "datasets/source_writes.h"
#include "documents/document_store.h"
#include "support/migrated_database_test.h"

namespace halvex::test {

namespace {

// An integration_data document of `organisation` with one record of `integration`.
nlohmann::json record(const std::string& organisation, const std::string& integration, double amount) {
    // raw_data is a string of JSON, as in the stored documents, so the record is serialized
    // separately from the document around it.
    return {{"organisation_id", organisation}, {"integration_id", integration}, {"endpoint_id", "e1"}, {"data_type", integration},
            {"raw_data", nlohmann::json{{"amount", amount}, {"region", "North"}}.dump()}};
}

}  // namespace

class RecordTablesTest : public MigratedDatabaseTest {
protected:
    std::int64_t version(const std::string& organisation) {
        Connection connection = database.connect();
        return record_version(connection, organisation);
    }

    // Reads the version before the records. A write falling between the two leaves the build with
    // an older stamp, so it counts as stale; the other way round, old rows could carry the new
    // version and be served.
    std::vector<RecordTable> rebuild(const std::string& organisation) {
        Connection connection = database.connect();
        std::int64_t read = record_version(connection, organisation);
        return write_record_tables(connection, organisation, read, read_stored_records(documents, organisation));
    }

    // Gives nothing unless a build exists for the version read at this moment.
    std::optional<std::vector<RecordTable>> current(const std::string& organisation) {
        Connection connection = database.connect();
        return current_record_tables(connection, organisation, record_version(connection, organisation));
    }

    // The names of the record tables (every part) the database holds.
    std::set<std::string> tables_in_database() {
        Connection connection = database.connect();
        // sqlite_master is SQLite's own list of the tables in the database, so leftovers of old
        // builds show up too.
        Statement names = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'kept_rows_records_%'");
        std::set<std::string> found;
        while (names.step()) found.insert(names.text(0));
        return found;
    }

    // A failed ASSERT leaves only this helper, not the test that called it.
    void create(const std::string& id, const nlohmann::json& data) { ASSERT_TRUE(documents.create("integration_data", id, data, "u1")); }

    DocumentStore documents{database};
};

TEST_F(RecordTablesTest, EveryWriteToAnOrganisationsRecordsMovesItsVersion) {
    // Gives the later case that moves a record to another organisation something to move.
    create("r1", record("a", "int-x", 10));
    struct Case {
        std::string write;
        std::function<void()> run;
        // An empty set means that neither version may change.
        std::set<std::string> moved;  // of organisations "a" and "b"
    };
    // The cases run in order on one database and build on each other: r2 is created, then updated,
    // then replaced, so moving or removing a case changes what later ones find.
    const Case cases[] = {
        {"a record created through the store", [&] { create("r2", record("a", "int-x", 20)); }, {"a"}},
        {"a record updated through the store", [&] { ASSERT_TRUE(documents.update("integration_data", "r2", {{"raw_data", R"({"amount":25})"}})); }, {"a"}},
        {"records put by a sync, one new and one replaced",
         [&] { documents.put_all("integration_data", {{"r2", record("a", "int-x", 30)}, {"r3", record("a", "int-x", 40)}}, "u1"); }, {"a"}},
        {"records inserted by direct SQL",
         [&] {
             Connection connection = database.connect();
             insert_source_records(connection, {record("a", "int-y", 5)}, "u1");
         },
         {"a"}},
        {"a record moved to another organisation", [&] { ASSERT_TRUE(documents.update("integration_data", "r1", {{"organisation_id", "b"}})); }, {"a", "b"}},
        {"a record of another organisation", [&] { create("r4", record("b", "int-x", 1)); }, {"b"}},
        {"a document of another collection", [&] { ASSERT_TRUE(documents.create("notes", "n1", {{"organisation_id", "a"}}, "u1")); }, {}},
        {"records deleted by direct SQL",
         [&] {
             Connection connection = database.connect();
             // Two are left to delete: r2 and r3. r1 now belongs to "b", and the record inserted
             // by direct SQL is of int-y.
             EXPECT_EQ(delete_source_records(connection, "a", "int-x"), 2u);
         },
         {"a"}},
    };
    for (const Case& c : cases) {
        // Both versions are taken before every case, so a write that wrongly touches the other
        // organisation is caught. Only a change is required, not its direction or size.
        std::int64_t a = version("a"), b = version("b");
        c.run();
        EXPECT_EQ(version("a") != a, c.moved.count("a") == 1) << c.write;
        EXPECT_EQ(version("b") != b, c.moved.count("b") == 1) << c.write;
    }
}

TEST_F(RecordTablesTest, ABuildServesUntilTheNextWrite) {
    create("r1", record("a", "int-x", 10));
    create("r2", record("a", "int-x", 20));
    create("r3", record("a", "int-y", 7));
    EXPECT_FALSE(current("a")) << "nothing is built before the first question";
    std::vector<RecordTable> built = rebuild("a");
    // One table per integration, int-x first: r1 and r2 make its two rows, and r3 goes to int-y.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].integration_id, "int-x");
    EXPECT_EQ(built[0].rows, 2u);
    ASSERT_EQ(built[0].columns.size(), 2u);
    EXPECT_EQ(built[0].columns[0].name, "amount");
    EXPECT_EQ(built[0].columns[0].kind, "number");
    EXPECT_EQ(built[1].integration_id, "int-y");

    auto served = current("a");
    ASSERT_TRUE(served);
    ASSERT_EQ(served->size(), 2u);
    // The same table name shows that the earlier build is reused rather than made again.
    EXPECT_EQ((*served)[0].table, built[0].table);
    EXPECT_FALSE(current("b")) << "one organisation's build is not another's";

    create("r4", record("a", "int-x", 30));
    EXPECT_FALSE(current("a")) << "a write leaves the build stale";
    // r1, r2 and r4.
    EXPECT_EQ(rebuild("a")[0].rows, 3u);
    EXPECT_TRUE(current("a"));
}

TEST_F(RecordTablesTest, ABuildStampedBeforeAWriteIsStale) {
    create("r1", record("a", "int-x", 10));
    // Takes the steps of rebuild() one at a time, so that a write can be slipped in between
    // reading the records and writing the tables.
    Connection connection = database.connect();
    std::int64_t read = record_version(connection, "a");
    OrganisationRecords records = read_stored_records(documents, "a");
    create("r2", record("a", "int-x", 20));  // written while the tables are built
    write_record_tables(connection, "a", read, records);
    // The build holds only r1 under the version from before r2, so it must not be served.
    EXPECT_FALSE(current("a"));
    EXPECT_EQ(rebuild("a")[0].rows, 2u);
}

TEST_F(RecordTablesTest, RebuildsKeepOnlyTheNewestBuildAndTheOneBefore) {
    create("r1", record("a", "int-x", 10));
    create("r2", record("a", "int-y", 20));
    std::vector<RecordTable> before, newest;
    for (int write = 0; write < 5; ++write) {
        // Writes a record before every rebuild, so that each build has a version of its own.
        create("w" + std::to_string(write), record("a", "int-x", write));
        // Keeps the previous build's tables before they are overwritten; after the loop the two
        // vectors hold the fourth and the fifth build.
        before = std::move(newest);
        newest = rebuild("a");
    }
    std::set<std::string> expected;
    for (const auto* build : {&before, &newest})
        for (const RecordTable& table : *build) expected.insert(table.table);
    // Two builds of two integrations. Four distinct names also prove that a new build does not
    // reuse the names of the one before.
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(tables_in_database(), expected);
}

TEST_F(RecordTablesTest, DroppingAnIntegrationDropsItsTablesInEveryBuild) {
    create("r1", record("a", "int-x", 10));
    create("r2", record("a", "int-y", 20));
    std::vector<RecordTable> first = rebuild("a");
    create("r3", record("a", "int-x", 30));
    std::vector<RecordTable> newest = rebuild("a");
    ASSERT_EQ(tables_in_database().size(), 4u);
    {
        Connection connection = database.connect();
        Transaction transaction(connection);
        drop_record_tables(connection, "a", "int-x");
        transaction.commit();
    }
    // Index 1 is int-y in both builds, as int-x comes first. The tables of int-x must be gone from
    // the older build as well as the newest.
    EXPECT_EQ(tables_in_database(), (std::set<std::string>{first[1].table, newest[1].table})) << "int-y's tables stay";
    // Dropping tables writes no record, so the version stands and the newest build is still
    // served, now without int-x.
    auto served = current("a");
    ASSERT_TRUE(served);
    ASSERT_EQ(served->size(), 1u);
    EXPECT_EQ((*served)[0].integration_id, "int-y");
}

}  // namespace halvex::test
