// A whole file through the datasets API against SQLite's own bulk insert of the same rows. Starts
// halvex-service, then for N rows x 12 columns (N from the first argument, else
// 1,000,000) prints:
//  - the time to send every batch of 5,000 rows and finish (the service stream-inserts each batch),
//    next to one prepared INSERT per row in one transaction into a fresh SQLite file, and their ratio;
//  - the service's peak resident memory during the import, above idle;
//  - another request's latency (GET /api/datasets: median and slowest) while the import runs.
// Batch bodies are built before each request and not counted.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "process_memory.h"
#include "support/service_client.h"
#include "support/service_process.h"

using namespace halvex::test;
using halvex::bench::reset_peak;
using halvex::bench::status_kb;

namespace {

// A million rows make 200 requests; the small size of 2,000 rows fits in one.
constexpr std::size_t batch_rows = 5000;
// Must agree with the values in row_of(), both arrays in column_list(), and the columns and
// placeholders of the baseline's SQL.
constexpr std::size_t columns = 12;

// Row `index` of the file: an id, a day, four categories, five numbers and a note.
nlohmann::json row_of(std::size_t index) {
    static const char* regions[] = {"North", "South", "East", "West"};
    static const char* statuses[] = {"Completed", "Refunded", "Cancelled"};
    char day[16];
    // Both parts count from 1 and the day stops at 28, so each combination is a real date: index
    // 30 gives 2025-07-03.
    std::snprintf(day, sizeof day, "2025-%02zu-%02zu", index % 12 + 1, index % 28 + 1);
    // The elements are plain values rather than key and value pairs, so the braces build a JSON
    // array, in the column order of column_list().
    return {"SO-" + std::to_string(100000 + index), day, regions[index % 4], statuses[index % 3], "Customer " + std::to_string(index % 400),
            "Product " + std::to_string(index % 50), static_cast<int>(index % 20 + 1), (index % 1000) * 1.25, (index % 7) * 0.5,
            static_cast<int>(index % 3), (index % 500) * 2.0, "note " + std::to_string(index % 10)};
}

nlohmann::json column_list() {
    const char* names[] = {"order_id", "order_date", "region", "status", "customer", "product", "quantity", "amount", "discount", "priority", "cost", "note"};
    const char* kinds[] = {"text", "date", "text", "text", "text", "text", "number", "number", "number", "number", "number", "text"};
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t column = 0; column < columns; ++column) list.push_back({{"name", names[column]}, {"kind", kinds[column]}});
    return list;
}

double seconds_since(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// SQLite's own bulk insert: one prepared statement, one transaction, into a fresh file in WAL mode.
double sqlite_bulk_seconds(const std::filesystem::path& file, std::size_t rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE rows (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11)", nullptr, nullptr,
                 nullptr);
    // Every row is built before the clock starts, as the import side also leaves out building its
    // batches. The whole table is therefore held in memory here.
    std::vector<nlohmann::json> prepared;
    prepared.reserve(rows);
    for (std::size_t index = 0; index < rows; ++index) prepared.push_back(row_of(index));
    auto started = std::chrono::steady_clock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const nlohmann::json& row : prepared) {
        // A statement that has been stepped must be reset before it takes new bindings. The old
        // ones need no clearing, since all 12 are overwritten for each row.
        sqlite3_reset(insert);
        for (std::size_t column = 0; column < columns; ++column) {
            const nlohmann::json& cell = row[column];
            // SQLite numbers its parameters from 1, so column 0 binds to the first placeholder.
            int at = static_cast<int>(column) + 1;
            if (cell.is_string()) {
                const std::string& text = cell.get_ref<const std::string&>();
                // SQLITE_STATIC makes SQLite read the string in place instead of copying it. That
                // holds because `prepared` stays unchanged until the statement is finalized.
                sqlite3_bind_text(insert, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            } else {
                // Whole numbers go in as doubles too, and the columns have no declared type, so a
                // quantity of 3 is stored as the real 3.0.
                sqlite3_bind_double(insert, at, cell.get<double>());
            }
        }
        sqlite3_step(insert);
    }
    // The commit falls inside the timed stretch, so the baseline also pays for the disk sync that
    // synchronous=FULL asks for.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    double seconds = seconds_since(started);
    sqlite3_close(db);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that does not start with a number parses as 0, which the check below turns into the
    // usage message and exit code 2.
    std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : halvex::bench::sized<std::size_t>(1'000'000, 2'000);
    if (rows == 0) {
        std::fprintf(stderr, "usage: dataset_import_bench [rows]\n");
        return 2;
    }
    ServiceProcess service;
    ServiceClient client{service.port()};
    TestUser user = sign_up(client);
    std::string organisation = create_organisation(client, user);
    // Read after sign-up and before the first import request, so the idle figure covers a service
    // that has already answered requests.
    long idle_kb = status_kb(service.pid(), "VmRSS");
    // Without this VmHWM would still hold any higher peak from the service's start, and the import
    // would be charged for it.
    reset_peak(service.pid());

    // Shared by both threads, hence atomic. `latencies` is a plain vector: only the other thread
    // touches it until join(), and only this one afterwards.
    std::atomic<bool> importing{true};
    std::vector<double> latencies;
    std::thread other([&] {
        // The flag is checked between requests, so one in flight when the import ends still
        // completes and is counted.
        while (importing) {
            auto started = std::chrono::steady_clock::now();
            Reply listed = client.api("GET", "/datasets?organisationId=" + organisation, user.jwt);
            if (listed.status != 200) std::fprintf(stderr, "the list answered %d\n", listed.status);
            latencies.push_back(seconds_since(started) * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    // Sums the time spent inside requests only; work between two calls of `timed` adds nothing.
    double import_seconds = 0;
    auto timed = [&](const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body) {
        auto started = std::chrono::steady_clock::now();
        Reply reply = client.api(method, path, user.jwt, body);
        import_seconds += seconds_since(started);
        if (reply.status >= 300) {
            std::fprintf(stderr, "%s %s answered %d: %s\n", method.c_str(), path.c_str(), reply.status, reply.text.substr(0, 300).c_str());
            std::exit(1);
        }
        return reply;
    };
    Reply started = timed("POST", "/datasets/imports",
                          nlohmann::json{{"organisationId", organisation}, {"name", "bench.csv"}, {"type", "csv"}, {"columns", column_list()}, {"totalRows", rows}});
    std::string import_id = started.body["importId"];
    for (std::size_t first = 0; first < rows; first += batch_rows) {
        nlohmann::json batch = nlohmann::json::array();
        // The last batch may be short: 12,000 rows go out as 5,000, 5,000 and 2,000.
        for (std::size_t index = first; index < std::min(rows, first + batch_rows); ++index) batch.push_back(row_of(index));
        timed("POST", "/datasets/imports/" + import_id + "/rows", nlohmann::json{{"rows", std::move(batch)}});
    }
    timed("POST", "/datasets/imports/" + import_id + "/finish", std::nullopt);
    importing = false;
    // Joining comes before the sort below, which needs the other thread to have stopped appending.
    other.join();
    long peak_kb = status_kb(service.pid(), "VmHWM");

    // Runs once the import is over, so the two do not compete for the disk, and writes into the
    // service's own data folder.
    double bulk_seconds = sqlite_bulk_seconds(service.data_dir() / "bulk_baseline.db", rows);
    std::sort(latencies.begin(), latencies.end());
    std::printf("dataset import of %zu x %zu rows through the REST batches: %.2f s (%.0f rows/s)\n", rows, columns, import_seconds, rows / import_seconds);
    std::printf("SQLite bulk insert of the same rows: %.2f s\n", bulk_seconds);
    std::printf("ratio import / SQLite bulk insert: %.2f (goal <= 3)\n", import_seconds / bulk_seconds);
    // Both figures are in kB: a peak of 51,200 over an idle 20,480 prints 30.0 MB above 20.0 MB.
    std::printf("service peak RSS during the import: %.1f MB above an idle %.1f MB\n", (peak_kb - idle_kb) / 1024.0, idle_kb / 1024.0);
    // The import can end before the other thread sends a request, and an empty list has no median
    // or last element.
    if (!latencies.empty())
        std::printf("GET /api/datasets during the import: median %.1f ms, slowest %.1f ms over %zu requests\n", latencies[latencies.size() / 2],
                    latencies.back(), latencies.size());
    return 0;
}
