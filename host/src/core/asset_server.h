#pragma once
// Answers requests to the private origin from an asset table.

#include "asset_table.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

struct AssetResponse {
    int status = 0;
    std::string content_type;
    std::string body;
    // Every response header including Content-Type and Access-Control-Allow-Origin.
    std::vector<std::pair<std::string, std::string>> headers;
};

// `request_url` is the full URL the web view asked for ("halvexhost://localhost/assets/x.js?v=1").
AssetResponse serve_asset_from(const AssetTable& table, std::string_view request_url);

}  // namespace halvex
