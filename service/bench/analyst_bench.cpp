// Time from a question to the analyst's finished answer (the moment the first answer token can be
// sent) over a file kept whole in the service's database, for a few kinds of question, each next to
// the same figure from a hand-written SQLite query on the same table, and their ratio (goal <= 2).
// The file is an orders table of 100,000 and 1,000,000 rows; each question runs through what the chat
// route runs: the organisation's kept tables attached as sources, then the analyst, whose query runs on
// the kept table in place. The first question of a file also reads the rows the analyst reads
// questions with (kept for the next ones); its time is printed apart. For comparison, the same
// questions over the same rows held in memory (as records written by integrations are), which copy the
// rows into a private table for each question.
// BENCH_SIZE=small runs once on 2,000 rows.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "analyst_timing.h"
#include "bench_size.h"
#include "core/figure_format.h"
#include "datasets/kept_datasets.h"
#include "datasets/kept_indexes.h"
#include "datasets/kept_sources.h"
#include "datasets/record_layout.h"
#include "datasets/sql_value.h"
#include "storage/migrations.h"
#include "support/analyst_support.h"

namespace {

using namespace halvex;

const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;
const std::string organisation = "org_bench";
const std::vector<KeptColumn> order_columns = {{"order_id", "text"}, {"order_date", "date"}, {"customer", "text"}, {"region", "text"},
                                               {"status", "text"},   {"quantity", "number"},  {"amount", "number"}};

// Row `index` of the orders file, the same for every size.
std::vector<DatasetValue> order(std::mt19937& random, std::size_t index) {
    static const char* regions[] = {"North", "South", "East", "West"};
    static const char* statuses[] = {"Completed", "Completed", "Completed", "Refunded", "Cancelled"};
    std::int64_t day = utc_day_start_ms(2025, 3, 1) + static_cast<std::int64_t>(random() % 375) * 86'400'000;
    double quantity = 1 + random() % 20;
    return {
        parse_dataset_value("SO-" + std::to_string(100000 + index)),
        {DatasetValue::Kind::date, day_label(day), 0, day},
        parse_dataset_value("Customer " + std::to_string(random() % 400)),
        parse_dataset_value(regions[random() % 4]),
        parse_dataset_value(statuses[random() % 5]),
        {DatasetValue::Kind::number, std::to_string(static_cast<int>(quantity)), quantity, 0},
        {DatasetValue::Kind::number, std::to_string(quantity * 49.5), quantity * 49.5, 0},
    };
}

std::vector<std::vector<DatasetValue>> orders(std::size_t count) {
    std::mt19937 random(7);
    std::vector<std::vector<DatasetValue>> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(order(random, i));
    return rows;
}

void run(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "failed");
        std::exit(1);
    }
}

void bind(sqlite3_stmt* statement, int at, const SqlValue& value) {
    if (std::holds_alternative<double>(value)) sqlite3_bind_double(statement, at, std::get<double>(value));
    else if (std::holds_alternative<std::int64_t>(value)) sqlite3_bind_int64(statement, at, std::get<std::int64_t>(value));
    else if (std::holds_alternative<std::string>(value)) sqlite3_bind_text(statement, at, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(statement, at);
}

// Keeps `rows` as the organisation's kept file "sales_orders" in table `table`, as a finished import
// leaves it.
void keep(const std::filesystem::path& file, const std::string& table, const std::vector<std::vector<DatasetValue>>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, RecordLayout::create_sql(table, 0, order_columns.size()));
    sqlite3_stmt* insert = nullptr;
    std::string sql = RecordLayout::insert_sql(table, 0, order_columns.size());
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    run(db, "BEGIN");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        sqlite3_reset(insert);
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(row));
        int at = 2;
        for (const DatasetValue& cell : rows[row])
            for (const SqlValue& value : record_cell_values(cell)) bind(insert, at++, value);
        if (sqlite3_step(insert) != SQLITE_DONE) std::exit(1);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* listed = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO kept_datasets (organisation_id, dataset_id, name, type, columns_json, row_count, table_name, imported_at) "
                       "VALUES (?, ?, 'sales_orders', 'csv', ?, ?, ?, 0)",
                       -1, &listed, nullptr);
    std::string columns = nlohmann::json{{"columns", kept_columns_json(order_columns)}}.dump();
    sqlite3_bind_text(listed, 1, organisation.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(listed, 2, ("file_" + table).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(listed, 3, columns.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(listed, 4, static_cast<sqlite3_int64>(rows.size()));
    sqlite3_bind_text(listed, 5, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(listed) != SQLITE_DONE) std::exit(1);
    sqlite3_finalize(listed);
    run(db, "COMMIT");
    for (const std::string& statement : kept_index_statements(table, order_columns)) run(db, statement);
    sqlite3_close(db);
}

// A question and the hand-written query that computes its figure on the kept table ("{t}").
struct Question {
    const char* kind;
    const char* text;
    std::string sql;
};

const std::vector<Question> questions = {
    {"count with a filter", "How many refunded orders in the North?", "SELECT COUNT(*) FROM {t} WHERE t3 = 'north' AND t4 = 'refunded'"},
    {"count in a month", "How many orders last month?",
     "SELECT COUNT(*) FROM {t} WHERE typeof(v1) = 'integer' AND v1 >= " + std::to_string(utc_day_start_ms(2026, 2, 1)) + " AND v1 < " +
         std::to_string(utc_day_start_ms(2026, 3, 1))},
    {"total by a category", "Total amount by region",
     "SELECT MIN(o3), TOTAL(CASE WHEN typeof(v6) = 'real' THEN v6 END) FROM {t} GROUP BY t3 ORDER BY 2 DESC"},
    {"top 5", "Top 5 customers by amount",
     "SELECT MIN(o2), TOTAL(CASE WHEN typeof(v6) = 'real' THEN v6 END) FROM {t} GROUP BY t2 ORDER BY 2 DESC LIMIT 5"},
    {"month over month", "Total amount by month",
     "SELECT strftime('%Y-%m', v1 / 1000, 'unixepoch'), TOTAL(CASE WHEN typeof(v6) = 'real' THEN v6 END) FROM {t} "
     "WHERE typeof(v1) = 'integer' GROUP BY 1 ORDER BY 1"},
};

std::string with_table(std::string sql, const std::string& table) {
    sql.replace(sql.find("{t}"), 3, table);
    return sql;
}

// Runs a hand-written query to its end on a connection of its own.
void hand_written(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
}

std::string first_line(const std::optional<AnalystAnswer>& answer) {
    if (!answer) return "(no answer)";
    std::string text = answer->markdown.substr(0, answer->markdown.find('\n'));
    return text.size() > 90 ? text.substr(0, 87) + "..." : text;
}

void measure(std::size_t rows, std::size_t runs) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("halvex-analyst-bench-" + std::to_string(rows));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / "halvex.db";
    std::vector<std::vector<DatasetValue>> held = orders(rows);
    {
        Database database(file);
        migrate(database);
    }
    std::string table = "kept_rows_bench" + std::to_string(rows);
    keep(file, table, held);

    Database database(file);
    KeptDatasets kept(database);
    AnalystWorkspace in_place{[&kept] {
                                  OrganisationRecords records;
                                  attach_kept_tables(records, kept, organisation);
                                  return records;
                              },
                              [] { return nlohmann::json(); }, [] { return nlohmann::json(); }, {}, {}};
    OrganisationRecords in_memory_records;
    in_memory_records.sources.push_back({});
    DatasetSource& source = in_memory_records.sources.back();
    source.name = "sales_orders";
    source.type = "csv";
    for (const KeptColumn& column : order_columns) source.columns.push_back(column.name), source.column_kinds.push_back(analyst_kind(column.kind));
    source.rows = std::move(held);
    source.total_rows = rows;
    AnalystWorkspace in_memory{[&in_memory_records] { return in_memory_records; }, [] { return nlohmann::json(); }, [] { return nlohmann::json(); }, {}, {}};

    sqlite3* hand = nullptr;
    sqlite3_open_v2(file.c_str(), &hand, SQLITE_OPEN_READONLY, nullptr);
    auto ask = [](const AnalystWorkspace& workspace, const char* question) {
        test::SilentObserver quiet;
        return run_analyst({.question = question, .now_ms = now, .with_tools = false}, workspace, quiet);
    };

    std::printf("%s rows kept whole (first question of the file, reading its rows for the analyst: %.0f ms)\n", grouped_count(rows).c_str(),
                bench::milliseconds([&] { ask(in_place, questions.front().text); }));
    std::printf("  %-20s %12s %12s %7s %16s   %s\n", "question", "analyst ms", "SQLite ms", "ratio", "held in memory", "answer");
    for (const Question& question : questions) {
        std::optional<AnalystAnswer> answer = ask(in_place, question.text);
        double analyst = bench::median_ms(runs, [&] { ask(in_place, question.text); });
        std::string sql = with_table(question.sql, table);
        hand_written(hand, sql);
        double sqlite = bench::median_ms(runs, [&] { hand_written(hand, sql); });
        double memory = bench::median_ms(std::max<std::size_t>(1, runs / 3), [&] { ask(in_memory, question.text); });
        std::printf("  %-20s %12.1f %12.1f %7.2f %13.1f ms   %s\n", question.kind, analyst, sqlite, analyst / sqlite, memory, first_line(answer).c_str());
    }
    sqlite3_close(hand);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    if (bench::small_size()) {
        measure(2'000, 1);
        return 0;
    }
    measure(100'000, 7);
    measure(1'000'000, 3);
    std::puts("goals: ratio <= 2 at 1,000,000 rows; <= 300 ms an answer at 100,000 rows");
    return 0;
}
