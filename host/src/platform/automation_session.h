#pragma once
// WebDriver support of test builds: hands the main window's web view to WebKitWebDriver.

#include <webkit2/webkit2.h>

namespace halvex::platform {

// Allows automation on `context` and answers the session's request for a browsing context with
// `web_view` (created controlled by automation). The program has one window: later requests for
// more browsing contexts are refused.
void enable_automation(WebKitWebContext* context, WebKitWebView* web_view);

}  // namespace halvex::platform
