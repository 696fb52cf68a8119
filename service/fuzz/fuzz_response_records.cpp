// Feeds arbitrary response bodies to the one-pass reader of an endpoint's record array, under a
// path picked by the first byte and with a generous and a tiny memory budget. The reader accepts
// exactly what the JSON parser accepts, never keeps more records than allowed or than it counted, and
// every record it keeps is whole JSON.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json_depth.h"
#include "integrations/record_array_reader.h"

namespace {

std::vector<std::string> path_of(std::uint8_t choice) {
    switch (choice % 4) {
        case 0: return {};
        case 1: return {"data"};
        case 2: return {"data", "0"};
        default: return {"a", "b"};
    }
}

void check(std::string_view body, std::uint8_t choice, halvex::RecordBounds bounds, bool parses) {
    halvex::RecordArrayReader reader(path_of(choice), bounds);
    bool read = nlohmann::json::sax_parse(body, &reader);
    if (read != parses) std::abort();
    if (!read) return;
    auto& kept = reader.kept();
    if (kept.size() > bounds.max_records || kept.size() > reader.received()) std::abort();
    if (reader.target() != halvex::RecordArrayReader::Target::array && (reader.received() != 0 || !kept.empty())) std::abort();
    if (bounds.max_kept_bytes >= body.size() * 256 + 4096 && kept.size() != std::min(reader.received(), bounds.max_records)) std::abort();
    for (const nlohmann::json& record : kept)
        if (nlohmann::json::parse(record.dump()) != record) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Deeper documents are refused before they are read.
    if (!halvex::json_nesting_within(body, 64)) return 0;
    bool parses = !nlohmann::json::parse(body, nullptr, false).is_discarded();
    check(body, data[0], halvex::RecordBounds{3, 1 << 30}, parses);
    check(body, data[0], halvex::RecordBounds{1000, 200}, parses);
    return 0;
}
