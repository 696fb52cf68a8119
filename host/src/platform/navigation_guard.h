#pragma once
// Keeps documents of other origins out of the window. Frames inside our pages that would show a
// document of another origin are stopped (the bridge already refuses their calls); the window itself
// never leaves our origin: a top-level navigation elsewhere is refused and the address handed to
// the external opener, whose checks decide whether the system's handler gets it. When the opener
// refuses or fails, the page receives the window event "halvex:open-failed" with { address, reason }.

#include "core/bridge.h"

#include <webkit2/webkit2.h>

namespace halvex::platform {

// `bridge` must outlive the web view.
void install_navigation_guard(WebKitWebView* web_view, Bridge& bridge);

}  // namespace halvex::platform
