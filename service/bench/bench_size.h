#pragma once

#include <cstdlib>
#include <cstring>

namespace halvex::bench {

// `make bench` runs every benchmark at full size; BENCH_SIZE=small runs each once on a small input, which
// `make test` does so that a benchmark that no longer builds or runs fails the tests.
inline bool small_size() {
    const char* size = std::getenv("BENCH_SIZE");
    return size != nullptr && std::strcmp(size, "small") == 0;
}

template <typename T>
T sized(T full, T small) {
    return small_size() ? small : full;
}

}  // namespace halvex::bench
