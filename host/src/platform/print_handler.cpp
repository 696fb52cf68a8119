#include "print_handler.h"

#include "core/host_log.h"
#include "core/print_file_name.h"

#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::print";

// Names the job, and the file a "Print to File" saves (as PDF), after the page's title, then lets
// the request go on to WebKit's print dialog, which starts from these settings.
gboolean on_print(WebKitWebView* web_view, WebKitPrintOperation* operation, gpointer /*data*/) {
    GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
    GtkPrintSettings* settings = current != nullptr ? gtk_print_settings_copy(current) : gtk_print_settings_new();
    const char* title = webkit_web_view_get_title(web_view);
    const std::string name = print_file_name(title != nullptr ? title : "");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    host_log(kLogTarget, LogLevel::Info, "print requested: " + name);
    return FALSE;
}

}  // namespace

void install_print_handler(WebKitWebView* web_view) { g_signal_connect(web_view, "print", G_CALLBACK(on_print), nullptr); }

}  // namespace halvex::platform
