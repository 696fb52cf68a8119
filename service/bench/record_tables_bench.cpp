// Time from a question to the analyst's answer over an organisation's integration records (50,000
// integration_data documents): reading and parsing every document and copying them into a private
// table for the question, against the records kept as tables — the first question after a write,
// which reads the documents once and builds the tables, and the next ones, which run on the tables in
// place without reading a document.
// BENCH_SIZE=small runs once on 500 records.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "agent/chat/analyst.h"
#include "agent/understanding/date_period.h"
#include "analyst_timing.h"
#include "bench_size.h"
#include "core/figure_format.h"
#include "datasets/kept_datasets.h"
#include "datasets/record_sources.h"
#include "documents/document_store.h"
#include "settings/settings_store.h"
#include "storage/migrations.h"
#include "support/analyst_support.h"

namespace {

using namespace halvex;

const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;
const std::string organisation = "org_bench";
const char* question = "Total amount by region";

// Record `index` of an orders endpoint, as a sync stores it.
std::pair<std::string, nlohmann::json> order_document(std::size_t index) {
    static const char* regions[] = {"North", "South", "East", "West"};
    nlohmann::json raw = {{"id", index},
                          {"order_date", "2025-" + std::to_string(index % 12 + 1) + "-" + std::to_string(index % 28 + 1)},
                          {"customer", "Customer " + std::to_string(index % 400)},
                          {"region", regions[index % 4]},
                          {"amount", static_cast<double>(index % 97) * 4.5}};
    return {"orders_" + std::to_string(index),
            {{"organisation_id", organisation}, {"integration_id", "int_orders"}, {"endpoint_id", "orders"}, {"data_type", "orders"},
             {"source_type", "custom"}, {"record_key", "id:" + std::to_string(index)}, {"raw_data", raw.dump()}, {"synced_at", "2026-03-09T10:00:00Z"}}};
}

void measure(std::size_t records, std::size_t runs) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvex-record-tables-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Database database(folder / "halvex.db");
    migrate(database);
    DocumentStore documents(database);
    SettingsStore settings(database);
    KeptDatasets kept(database);
    std::vector<std::pair<std::string, nlohmann::json>> stored;
    for (std::size_t index = 0; index < records; ++index) stored.push_back(order_document(index));
    documents.put_all("integration_data", stored, "user_bench");

    AnalystWorkspace from_documents{[&] { return read_organisation_records(documents, settings, "user_bench", organisation); },
                                    [] { return nlohmann::json(); }, [] { return nlohmann::json(); }, {}, {}};
    AnalystWorkspace from_tables{[&] { return read_record_sources(kept, documents, organisation); }, [] { return nlohmann::json(); },
                                 [] { return nlohmann::json(); }, {}, {}};
    auto ask = [](const AnalystWorkspace& workspace) {
        test::SilentObserver quiet;
        return run_analyst({.question = question, .now_ms = now, .with_tools = false}, workspace, quiet);
    };
    std::string answer = ask(from_documents)->markdown;
    if (ask(from_tables)->markdown != answer) {
        std::fprintf(stderr, "the kept tables answered differently:\n%s\n", ask(from_tables)->markdown.c_str());
        std::exit(1);
    }
    double before = bench::median_ms(runs, [&] { ask(from_documents); });
    double rebuild = bench::median_ms(runs, [&] {
        documents.put_all("integration_data", {order_document(0)}, "user_bench");  // any write leaves the tables stale
        ask(from_tables);
    });
    double current = bench::median_ms(runs, [&] { ask(from_tables); });
    std::printf("%s integration records, \"%s\" (median of %zu)\n", grouped_count(records).c_str(), question, runs);
    std::printf("  %-48s %10.1f ms\n", "documents read and copied for every question", before);
    std::printf("  %-48s %10.1f ms\n", "kept tables, one record written, then a question", rebuild);
    std::printf("  %-48s %10.1f ms\n", "kept tables, questions while they are current", current);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    if (bench::small_size()) {
        measure(500, 1);
        return 0;
    }
    measure(50'000, 5);
    std::puts("goal: a question on current tables at least 5x faster than reading the documents");
    return 0;
}
