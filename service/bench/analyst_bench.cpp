// Time from a question to the analyst's finished answer (the moment the first answer token can be
// sent) over one dataset of 100,000 records, for a few kinds of question.
#include <benchmark/benchmark.h>

#include <random>

#include "agent/chat/analyst.h"
#include "bench_size.h"
#include "agent/understanding/date_period.h"

namespace {

using namespace halvex;

const std::int64_t now = utc_day_start_ms(2026, 3, 10) + 12 * 3'600'000;

OrganisationRecords orders(std::size_t count) {
    static const char* regions[] = {"North", "South", "East", "West"};
    static const char* statuses[] = {"Completed", "Completed", "Completed", "Refunded", "Cancelled"};
    DatasetSource source;
    source.name = "sales_orders";
    source.type = "csv";
    source.columns = {"order_id", "order_date", "customer", "region", "status", "quantity", "amount"};
    source.column_kinds = {DatasetValue::Kind::text, DatasetValue::Kind::date,   DatasetValue::Kind::text,  DatasetValue::Kind::text,
                           DatasetValue::Kind::text, DatasetValue::Kind::number, DatasetValue::Kind::number};
    std::mt19937 random(7);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t day = utc_day_start_ms(2025, 3, 1) + static_cast<std::int64_t>(random() % 375) * 86'400'000;
        double quantity = 1 + random() % 20;
        source.rows.push_back({
            parse_dataset_value("SO-" + std::to_string(100000 + i)),
            {DatasetValue::Kind::date, day_label(day), 0, day},
            parse_dataset_value("Customer " + std::to_string(random() % 400)),
            parse_dataset_value(regions[random() % 4]),
            parse_dataset_value(statuses[random() % 5]),
            {DatasetValue::Kind::number, std::to_string(quantity), quantity, 0},
            {DatasetValue::Kind::number, "", quantity * 49.5, 0},
        });
    }
    source.total_rows = count;
    return {{std::move(source)}};
}

class Quiet final : public AnalystObserver {
public:
    void tool_started(const std::string&) override {}
    void tool_finished(const std::string&, bool, std::int64_t, const std::string&) override {}
    void finding(const AgentFinding&, const std::string&) override {}
    bool stopped() const override { return false; }
};

std::size_t bench_rows() { return bench::sized<std::size_t>(100'000, 2'000); }

void answer(benchmark::State& state, const char* question) {
    static const OrganisationRecords records = orders(bench_rows());
    AnalystWorkspace workspace{[] { return records; }, [] { return nlohmann::json(); }, [] { return nlohmann::json(); }, {}};
    for (auto _ : state) {
        Quiet quiet;
        auto result = run_analyst({.question = question, .now_ms = now}, workspace, quiet);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(answer, count_last_month, "How many orders last month?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(answer, filtered_total, "Total amount of North orders excluding cancelled in Q4 2025")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(answer, top_customers, "Top 5 customers by amount")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(answer, why_change, "Why did revenue drop last month?")->Unit(benchmark::kMillisecond);

}  // namespace
