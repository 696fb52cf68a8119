/*
 * Times a callable on the monotonic steady clock, once or as the median of several runs.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace halvex::bench {

inline double milliseconds(const std::function<void()>& work) {
    auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// The median time of `runs` runs of `work`, in milliseconds.
inline double median_ms(std::size_t runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (std::size_t run = 0; run < runs; ++run) times.push_back(milliseconds(work));
    std::sort(times.begin(), times.end());
    // With an even count this is the upper middle: 4 runs read index 2, the third fastest. `runs`
    // must be at least 1.
    return times[times.size() / 2];
}

}  // namespace halvex::bench
