#pragma once
// The web view's print requests (window.print() in the page): WebKit's print dialog, set up to name
// the job and a saved PDF after the page.

#include <webkit2/webkit2.h>

namespace halvex::platform {

void install_print_handler(WebKitWebView* web_view);

}  // namespace halvex::platform
