#pragma once
// Maps a request URL of the private origin to an asset key of the table.

#include "asset_table.h"

#include <string>
#include <string_view>

namespace halvex {

// The asset path of a request: query and fragment cut, origin prefix removed (a URL outside the
// origin yields ""), one trailing "/" removed, percent-decoded (invalid UTF-8 becomes U+FFFD),
// leading "/" dropped; "" becomes "index.html".
std::string request_asset_path(std::string_view request_url);

// "/" + the path's non-empty segments; "/" and "\" both separate segments.
std::string asset_key(std::string_view asset_path);

struct ResolvedAsset {
    const AssetEntry* entry = nullptr;  // null only when the table lacks "/index.html"
    std::string requested_path;         // the asset path of the request; names the content type
};

// Looks the request up, then tries path + ".html", path + "/index.html" and "index.html",
// logging each miss at debug level.
ResolvedAsset resolve_asset(const AssetTable& table, std::string_view request_url);

}  // namespace halvex
