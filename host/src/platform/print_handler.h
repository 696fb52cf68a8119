#pragma once
// The web view's print requests (window.print() in the page): the platform's print dialog, set up
// to name the job and a saved PDF after the page.

#include <webkit2/webkit2.h>

#include <string>

namespace halvex::platform {

struct PrintOptions {
    // Test builds only ("--print-to-pdf=FILE"): a print request prints the page straight into FILE as
    // PDF instead of showing the dialog, which nobody could answer in an unattended run.
    std::string pdf_file;
};

void install_print_handler(WebKitWebView* web_view, PrintOptions options);

}  // namespace halvex::platform
