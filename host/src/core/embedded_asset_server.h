#pragma once
// Answers requests to the private origin from the table compiled into the executable.

#include "asset_server.h"

#include <string_view>

namespace halvex {

// `request_url` is the full URL the web view asked for ("halvexhost://localhost/assets/x.js?v=1").
AssetResponse serve_asset(std::string_view request_url);

}  // namespace halvex
