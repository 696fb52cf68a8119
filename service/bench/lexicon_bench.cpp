// The cost of the word knowledge: opening WordNet's files (once per process), the memory it holds,
// and linking one question word to one column word, against comparing the two words as spelt.
#include <benchmark/benchmark.h>

#include "agent/understanding/lexicon.h"
#include "agent/understanding/word_meaning.h"

namespace {

using halvex::Lexicon;

void BM_open_lexicon(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto opened = Lexicon::open(halvex::installed_lexicon_folder());
        if (!opened) {
            state.SkipWithError(opened.error().message.c_str());
            return;
        }
        bytes = (*opened)->memory_bytes();
    }
    state.counters["held_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_open_lexicon)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the words compared as spelt.
void BM_link_as_spelt(benchmark::State& state) {
    std::string asked = "hired", column = "hire";
    for (auto _ : state) benchmark::DoNotOptimize(asked == column);
}
BENCHMARK(BM_link_as_spelt);

void BM_link_by_meaning(benchmark::State& state) {
    auto lexicon = halvex::installed_lexicon();
    if (!lexicon) {
        state.SkipWithError("WordNet is not installed");
        return;
    }
    for (auto _ : state) {
        halvex::WordMeaning asked("cheapest", lexicon.get()), column("price", lexicon.get());
        benchmark::DoNotOptimize(asked.link_to(column));
    }
}
BENCHMARK(BM_link_by_meaning)->Unit(benchmark::kMicrosecond);

}  // namespace
