#pragma once
// The private scheme that serves the embedded Web UI to the web view.

#include <webkit2/webkit2.h>

namespace halvex::platform {

// Registers the private scheme on `context`, answering every request from the embedded assets.
// The scheme is registered as local (pages of other origins cannot load from it), secure and
// CORS-enabled (module scripts with the crossorigin attribute, dynamic imports and fetch work).
void register_asset_scheme(WebKitWebContext* context);

}  // namespace halvex::platform
