#pragma once
// Command-line switches of test builds (HALVEX_AUTOMATION). Release builds read no arguments.

#include "core/url_scope.h"

#include <optional>
#include <string>
#include <vector>

namespace halvex::platform {

struct TestLaunchOptions {
    // "--automation": WebKitWebDriver started this process and drives its window.
    bool automation = false;
    // "--accelerated-compositing": the window composites as WebKit does by default (benchmarks).
    bool accelerated_compositing = false;
    // "--test-scope=http://127.0.0.1:PORT": an extra origin the HTTP service admits (loopback
    // servers of the window tests).
    std::vector<ScopeEntry> extra_scope;
    // "--record-opened-urls=FILE": the external opener appends each URL to FILE instead of
    // launching the system's handler.
    std::string opened_urls_file;
    std::vector<std::string> errors;
};

TestLaunchOptions parse_test_launch_options(int argc, char** argv);

// "http://127.0.0.1:8080" → {http, 127.0.0.1, 8080}; nullopt for anything but an http(s) origin.
std::optional<ScopeEntry> parse_scope_origin(const std::string& origin);

}  // namespace halvex::platform
