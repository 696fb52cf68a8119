#pragma once
// The main window: one decorated, resizable top-level window holding the web view of the Web UI.

#include "bridge_channel.h"
#include "core/bridge.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace halvex::platform {

struct MainWindowOptions {
    // Test builds only: the web view is handed to a WebDriver session.
    bool controlled_by_automation = false;
    // Test builds only: composite with the GL compositor, so that benchmarks can compare.
    bool accelerated_compositing = false;
};

class MainWindow {
public:
    MainWindow(WebKitWebContext* context, Bridge& bridge, MainWindowOptions options);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows and focuses the window and loads the start page from the private origin.
    void show_and_load_start_page();

    // Brings the window to the front with the keyboard focus and moves the page to `route`, an
    // in-app fragment route that click_route_refusal admits. `activation_token` (may be empty) is
    // the desktop's permission to take the focus.
    void focus_on_route(const std::string& route, const std::string& activation_token);

    WebKitWebView* web_view() const { return m_web_view; }
    GtkWindow* window() const { return m_window; }

private:
    BridgeChannel m_channel;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_web_view = nullptr;
};

}  // namespace halvex::platform
