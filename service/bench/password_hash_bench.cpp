/*
 * Measures hashing a password and verifying it against its stored hash, each for at least 2
 * seconds, or 0.01 at the small size.
 */
#include <benchmark/benchmark.h>

#include "bench_size.h"
#include "crypto/password_hasher.h"

static void BM_PasswordHash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(halvex::PasswordHasher::hash("correct horse battery staple"));
}
BENCHMARK(BM_PasswordHash)->Unit(benchmark::kMillisecond)->MinTime(halvex::bench::sized(2.0, 0.01));

static void BM_PasswordVerify(benchmark::State& state) {
    // Hashed once, ahead of the loop, so the timed part is verification alone.
    const std::string stored = halvex::PasswordHasher::hash("correct horse battery staple");
    for (auto _ : state) benchmark::DoNotOptimize(halvex::PasswordHasher::verify("correct horse battery staple", stored));
}
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond)->MinTime(halvex::bench::sized(2.0, 0.01));
