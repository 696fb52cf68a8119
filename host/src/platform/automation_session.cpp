/*
 * Lets a WebDriver session drive the existing web view instead of opening a new one. Enabling
 * automation connects a handler for session start, which describes the application and connects a
 * second handler for browsing context requests. Both handlers receive the same AutomationTarget,
 * so its flag holds across sessions too.
 */
#include "automation_session.h"

#include "core/app_config.h"
#include "core/host_log.h"

#include <string>

namespace halvex::platform {
namespace {

struct AutomationTarget {
    WebKitWebView* web_view;
    bool handed_out = false;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession* /*session*/, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    if (target->handed_out) {
        host_log("halvex_agent::automation", LogLevel::Warn, "refused a second browsing context");
        return nullptr;
    }
    target->handed_out = true;
    return target->web_view;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(app_config::kProductName).c_str());
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    // The session holds its own reference, so the local one is released.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void enable_automation(WebKitWebContext* context, WebKitWebView* web_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The signal connection owns the target and deletes it when the handler is disconnected;
    // web_view is kept as a plain pointer without a reference.
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), new AutomationTarget{web_view},
        [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); }, GConnectFlags(0));
}

}  // namespace halvex::platform
