#include "main_window.h"

#include "bridge_world.h"
#include "core/app_config.h"
#include "core/click_route.h"
#include "core/host_log.h"
#include "injected_scripts.h"
#include "navigation_guard.h"
#include "print_handler.h"
#include "window_icon.h"

#include <nlohmann/json.hpp>

#include <string>

namespace halvex::platform {
namespace {

WebKitSettings* create_settings(const MainWindowOptions& options) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    // No accelerated compositing: the Web UI is flat pages and CSS transitions, which run at the
    // same frame rate painted in software, while the GL compositor (software GL where there is no
    // GPU) costs tens of MiB, makes start-up slower and, under Xvfb, showed the window's pixels
    // late (host/bench/startup.sh and compositing.sh measure both).
    webkit_settings_set_hardware_acceleration_policy(settings, options.accelerated_compositing
                                                                   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef HALVEX_AUTOMATION
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
    return settings;
}

// Every load of a page, the start page included, is recorded with the page's URL (the start-up
// benchmark reads the first one).
void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer /*user_data*/) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(web_view);
    host_log("halvex_agent::window", LogLevel::Info, std::string("page loaded: ") + (uri != nullptr ? uri : ""));
}

// A script asked the page to close (window.close() or a WebDriver session ending): close the window.
void on_web_view_close(WebKitWebView* /*web_view*/, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, Bridge& bridge, MainWindowOptions options)
    : m_channel(bridge, std::string(app_config::kMainWindowLabel)) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The title is set before anything loads, so it reads right from the first frame.
    gtk_window_set_title(m_window, std::string(app_config::kMainWindowTitle).c_str());
    gtk_window_set_default_size(m_window, static_cast<int>(app_config::kMainWindowWidth),
                                static_cast<int>(app_config::kMainWindowHeight));
    gtk_window_set_resizable(m_window, TRUE);
    gtk_window_set_decorated(m_window, TRUE);
    set_window_icon(m_window);

    WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
    m_channel.attach(content_manager);
    add_injected_scripts(content_manager);

    WebKitSettings* settings = create_settings(options);
    m_web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content_manager, "settings", settings, "is-controlled-by-automation",
                                              options.controlled_by_automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content_manager);

    install_navigation_guard(m_web_view, bridge);
    install_print_handler(m_web_view);
    g_signal_connect(m_web_view, "close", G_CALLBACK(on_web_view_close), m_window);
    g_signal_connect(m_web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_web_view));
}

void MainWindow::show_and_load_start_page() {
    webkit_web_view_load_uri(m_web_view, std::string(app_config::kStartPage).c_str());
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_web_view));
}

void MainWindow::focus_on_route(const std::string& route, const std::string& activation_token) {
    if (click_route_refusal(route)) return;
    if (!activation_token.empty()) gtk_window_set_startup_id(m_window, activation_token.c_str());
    gtk_window_present(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_web_view));
    const char* uri = webkit_web_view_get_uri(m_web_view);
    const std::string own_pages = std::string(app_config::kOrigin) + "/";
    if (uri == nullptr || std::string_view(uri).substr(0, own_pages.size()) != own_pages) {
        webkit_web_view_load_uri(m_web_view, (std::string(app_config::kStartPage) + route).c_str());
        return;
    }
    // A fragment change within the page: the hash router follows it without a reload. The script runs
    // in the bridge's world, where page scripts cannot replace what it uses; the route is a checked
    // fragment and goes in as a JSON string literal.
    const std::string script = "location.hash = " + nlohmann::json(route).dump() + ";";
    webkit_web_view_evaluate_javascript(m_web_view, script.c_str(), -1, kBridgeWorld, nullptr, nullptr, nullptr,
                                        nullptr);
}

}  // namespace halvex::platform
