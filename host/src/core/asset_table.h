#pragma once
// The table of Brotli-compressed web assets generated at build time from the Web UI build.

#include <cstddef>
#include <string_view>

namespace halvex {

struct AssetEntry {
    std::string_view key;  // absolute URL path, e.g. "/index.html"
    const unsigned char* data;
    std::size_t size;
};

struct AssetTable {
    const AssetEntry* entries;
    std::size_t count;

    const AssetEntry* find(std::string_view key) const;
};

// The table compiled from dist/.
const AssetTable& embedded_assets();

}  // namespace halvex
