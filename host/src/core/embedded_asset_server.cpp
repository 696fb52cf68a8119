/*
 * Binds the generic asset lookup to the table compiled into the executable.
 */
#include "embedded_asset_server.h"

namespace halvex {

AssetResponse serve_asset(std::string_view request_url) { return serve_asset_from(embedded_assets(), request_url); }

}  // namespace halvex
