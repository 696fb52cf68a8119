// Feeds arbitrary request bodies to the JSON body reader. Whatever it accepts is an object within the
// nesting limit, which the JSON writer must then render without running out of stack.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/json_body.h"
#include "core/json_depth.h"

namespace {

std::size_t depth_of(const nlohmann::json& value, std::size_t limit) {
    if (!value.is_structured() || limit == 0) return value.is_structured() ? 1 : 0;
    std::size_t deepest = 0;
    for (const auto& member : value) deepest = std::max(deepest, depth_of(member, limit - 1));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    auto parsed = halvex::parse_json_object(body);
    if (!parsed) {
        if (parsed.error().status != 400) std::abort();
        return 0;
    }
    if (!parsed->is_object()) std::abort();
    if (depth_of(*parsed, halvex::max_json_depth + 1) > halvex::max_json_depth) std::abort();
    std::string written = parsed->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!halvex::parse_json_object(written)) std::abort();
    return 0;
}
