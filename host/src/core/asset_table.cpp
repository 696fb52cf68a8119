/*
 * Finds an entry by exact key in a linear scan, or returns null.
 */
#include "asset_table.h"

namespace halvex {

const AssetEntry* AssetTable::find(std::string_view key) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].key == key) return &entries[i];
    }
    return nullptr;
}

}  // namespace halvex
