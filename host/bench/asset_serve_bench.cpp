// Decompress-and-serve time of the main script (the largest embedded script), median of many runs.

#include "embedded_asset_server.h"
#include "brotli_codec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An odd count gives the median a single middle sample: 51 / 2 = 25, with 25 samples on either
// side of index 25.
constexpr int kRuns = 51;

template <typename Work>
double median_ms(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Puts only the element at index 25 in its sorted place, which is all the median needs; the
    // rest stay unsorted.
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

}  // namespace

int main() {
    const halvex::AssetTable& table = halvex::embedded_assets();
    const halvex::AssetEntry* main_script = nullptr;
    for (std::size_t i = 0; i < table.count; ++i) {
        const halvex::AssetEntry& entry = table.entries[i];
        // The size test keeps `size() - 3` from wrapping below zero on short keys. Scripts are
        // compared by their compressed size, and the first one wins a tie.
        if (entry.key.size() > 3 && entry.key.substr(entry.key.size() - 3) == ".js" &&
            (main_script == nullptr || entry.size > main_script->size)) {
            main_script = &entry;
        }
    }
    if (main_script == nullptr) {
        std::fprintf(stderr, "no script in the embedded assets\n");
        return 1;
    }
    const std::string url = "halvexhost://localhost" + std::string(main_script->key);
    const std::string_view stream(reinterpret_cast<const char*>(main_script->data), main_script->size);
    std::size_t served_bytes = 0;
    const double decompress = median_ms([&] { served_bytes = halvex::brotli_decompress(stream)->size(); });
    const double serve = median_ms([&] { served_bytes = halvex::serve_asset(url).body.size(); });
    std::printf("(d) main script %s: %zu -> %zu bytes\n", std::string(main_script->key).c_str(), main_script->size,
                served_bytes);
    // Bytes per millisecond divided by 1000 is MB/s: 2,000,000 bytes in 10 ms give 200,000 bytes
    // per ms, so 200 MB/s.
    std::printf("(d) decompress median %.2f ms (%.0f MB/s); decompress and serve median %.2f ms (%d runs)\n",
                decompress, served_bytes / decompress / 1000.0, serve, kRuns);
    return 0;
}
