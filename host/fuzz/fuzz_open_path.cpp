// Feeds arbitrary paths to the external opener's check: it must answer in linear time, and anything
// it admits must be an http(s), mailto or tel address.

#include "open_path_rule.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    if (halvex::open_path_refusal(path)) return 0;
    for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (path.substr(0, scheme.size()) == scheme) return 0;
    }
    std::abort();
}
