// The window's print request path with a real WebKit web view, outside WebDriver (WebKit ignores
// window.print() in a web view controlled by automation): the page calls window.print(), the host's
// print handler names the job and its PDF after the page's title, and WebKit's print dialog opens
// from those settings. The probe then cancels the dialog. Exit status 0 when both happened.

#include "print_handler.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kPage = "<!DOCTYPE html><title>Q3 sales: North/South</title><p>Report</p>";
constexpr const char* kExpectedName = "Q3 sales North South";
constexpr guint kPollMs = 50;
constexpr gint64 kDeadlineUs = 30 * G_USEC_PER_SEC;

struct Probe {
    gint64 deadline = 0;
    std::string named;  // the file name the print settings carried to the dialog
    bool requested = false;
    bool dialog_shown = false;
};

GtkPrintUnixDialog* shown_print_dialog() {
    GList* windows = gtk_window_list_toplevels();
    GtkPrintUnixDialog* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) found = GTK_PRINT_UNIX_DIALOG(item->data);
    }
    g_list_free(windows);
    return found;
}

// Connected after the host's handler: sees the settings the request goes on to the dialog with.
gboolean record_request(WebKitWebView* /*web_view*/, WebKitPrintOperation* operation, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    probe->requested = true;
    GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
    const char* name = settings != nullptr ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME) : nullptr;
    probe->named = name != nullptr ? name : "";
    return FALSE;
}

// Once the page's title is known, the page asks to print.
void on_title(WebKitWebView* web_view, GParamSpec* /*property*/, gpointer /*data*/) {
    const char* title = webkit_web_view_get_title(web_view);
    if (title == nullptr || *title == '\0') return;
    webkit_web_view_evaluate_javascript(web_view, "setTimeout(() => window.print(), 0)", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Cancels the print dialog once it shows; gives up at the deadline.
gboolean poll(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GtkPrintUnixDialog* dialog = shown_print_dialog();
    if (dialog != nullptr) {
        probe->dialog_shown = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    if (g_get_monotonic_time() > probe->deadline) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Probe probe;
    probe.deadline = g_get_monotonic_time() + kDeadlineUs;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    WebKitWebView* web_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    halvex::platform::install_print_handler(web_view);
    g_signal_connect(web_view, "print", G_CALLBACK(record_request), &probe);
    g_signal_connect(web_view, "notify::title", G_CALLBACK(on_title), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
    gtk_widget_show_all(window);
    webkit_web_view_load_html(web_view, kPage, "about:blank");
    g_timeout_add(kPollMs, poll, &probe);
    gtk_main();
    if (!probe.requested) std::fprintf(stderr, "the page's window.print() never reached the web view's print signal\n");
    else if (probe.named != kExpectedName) std::fprintf(stderr, "the print settings name \"%s\", not \"%s\"\n", probe.named.c_str(), kExpectedName);
    else if (!probe.dialog_shown) std::fprintf(stderr, "no print dialog within 30 s of the request\n");
    else std::printf("the print dialog opened for \"%s\"\n", kExpectedName);
    return probe.requested && probe.named == kExpectedName && probe.dialog_shown ? 0 : 1;
}
