// Feeds arbitrary request URLs to the asset path resolver over a small table.

#include "asset_path.h"
#include "utf8_repair.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const unsigned char kStream[] = {0};
const halvex::AssetEntry kEntries[] = {
    {"/index.html", kStream, 1}, {"/assets/app.js", kStream, 1}, {"/docs/index.html", kStream, 1}};
const halvex::AssetTable kTable{kEntries, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& url : {input, "halvexhost://localhost/" + input}) {
        const halvex::ResolvedAsset resolved = halvex::resolve_asset(kTable, url);
        // Every request resolves, and the path handed on is valid UTF-8.
        if (resolved.entry == nullptr) std::abort();
        if (halvex::repair_utf8(resolved.requested_path) != resolved.requested_path) std::abort();
        const std::string key = halvex::asset_key(resolved.requested_path);
        if (key.empty() || key.front() != '/' || key.find("//") != std::string::npos) std::abort();
    }
    return 0;
}
