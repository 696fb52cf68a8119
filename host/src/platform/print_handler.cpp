#include "print_handler.h"

#include "core/host_log.h"
#include "core/print_file_name.h"

#include <memory>
#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::print";

// Print settings named after the page: the job, and the file a "Print to File" saves (PDF).
GtkPrintSettings* settings_for_page(WebKitWebView* web_view, WebKitPrintOperation* operation) {
    GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
    GtkPrintSettings* settings = current != nullptr ? gtk_print_settings_copy(current) : gtk_print_settings_new();
    const char* title = webkit_web_view_get_title(web_view);
    const std::string name = print_file_name(title != nullptr ? title : "");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    return settings;
}

void on_print_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer /*data*/) {
    host_log(kLogTarget, LogLevel::Error, std::string("printing failed: ") + (error != nullptr ? error->message : "unknown error"));
}

void on_print_finished(WebKitPrintOperation* operation, gpointer file) {
    host_log(kLogTarget, LogLevel::Info, std::string("printed to ") + static_cast<const char*>(file));
    g_free(file);
    g_object_unref(operation);
}

struct PdfPrint {
    WebKitWebView* web_view;
    GtkPrintSettings* settings;
    std::string file;
};

// Prints the page into the test's PDF file, after the page's print call has returned.
gboolean print_to_pdf(gpointer data) {
    std::unique_ptr<PdfPrint> print(static_cast<PdfPrint*>(data));
    WebKitPrintOperation* operation = webkit_print_operation_new(print->web_view);
    gchar* uri = g_filename_to_uri(print->file.c_str(), nullptr, nullptr);
    gtk_print_settings_set_printer(print->settings, "Print to File");
    gtk_print_settings_set(print->settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    webkit_print_operation_set_print_settings(operation, print->settings);
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), g_strdup(print->file.c_str()));
    webkit_print_operation_print(operation);
    g_object_unref(print->settings);
    g_object_unref(print->web_view);
    return G_SOURCE_REMOVE;
}

gboolean on_print(WebKitWebView* web_view, WebKitPrintOperation* operation, gpointer options) {
    const auto& print_options = *static_cast<const PrintOptions*>(options);
    GtkPrintSettings* settings = settings_for_page(web_view, operation);
    host_log(kLogTarget, LogLevel::Info,
             "print requested: " + std::string(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME)));
    if (print_options.pdf_file.empty()) {
        // Unhandled, the request goes on to WebKit's own print dialog, which starts from these settings.
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        return FALSE;
    }
    g_object_ref(web_view);
    g_idle_add(print_to_pdf, new PdfPrint{web_view, settings, print_options.pdf_file});
    return TRUE;
}

}  // namespace

void install_print_handler(WebKitWebView* web_view, PrintOptions options) {
    auto* kept = new PrintOptions(std::move(options));
    g_signal_connect_data(web_view, "print", G_CALLBACK(on_print), kept,
                          [](gpointer data, GClosure*) { delete static_cast<PrintOptions*>(data); }, GConnectFlags(0));
}

}  // namespace halvex::platform
