#pragma once
// Keeps documents of other origins out of frames inside the window's pages. The bridge already
// refuses calls from other origins; this stops such frames from loading at all.

#include <webkit2/webkit2.h>

namespace halvex::platform {

// Ignores the response of any subframe document whose URL is not of the private origin.
// Top-level navigations are left to the web view.
void install_navigation_guard(WebKitWebView* web_view);

}  // namespace halvex::platform
