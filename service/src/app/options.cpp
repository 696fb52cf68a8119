/*
 * Turns the command line into an Options value and builds the matching help text. parse_options
 * fills in the default paths first and then walks the arguments from left to right, so a later
 * value replaces an earlier one, except that origins accumulate. The first bad argument ends
 * parsing with an error; flags such as --help are only recorded for the caller to act on.
 */
#include "app/options.h"

#include <cstdlib>

#include "app/default_paths.h"

namespace halvex {

std::string usage_text() {
    // The HALVEX_DEFAULT_ macros must be string literals, because they are joined to the
    // neighbouring literals at compile time. The port default is spelled out here and has to match
    // Options::port.
    return "usage: halvex-service [--port N] [--data DIR] [--static DIR] [--deploy FILE] [--allow-origin ORIGIN]... [--open-sign-ups] [--seed-demo]\n"
           "  --port N               listen on 127.0.0.1:N (default 8787; 0 picks a free port)\n"
           "  --data DIR             data folder (default " + default_data_dir().string() + ")\n"
           "  --static DIR           web deployment to serve at / (default " HALVEX_DEFAULT_STATIC_DIR ")\n"
           "  --deploy FILE          deployment profile (default " HALVEX_DEFAULT_DEPLOY_FILE ")\n"
           "  --allow-origin ORIGIN  another page origin allowed to call the API with credentials, such as a Vite\n"
           "                         server (http://127.0.0.1:5173); repeatable; the service's own origin and the\n"
           "                         desktop host's are always allowed\n"
           "  --open-sign-ups        let the account API (POST /v1/account) create accounts without the registration\n"
           "  --seed-demo            create the demo workspace if missing, print its sign-in, and exit\n";
}

Result<Options> parse_options(int argc, char** argv) {
    Options options;
    options.data_dir = default_data_dir();
    options.static_dir = HALVEX_DEFAULT_STATIC_DIR;
    options.deploy_file = HALVEX_DEFAULT_DEPLOY_FILE;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        // Advances index through the reference capture, so the loop does not read the value as an
        // argument of its own.
        auto next = [&]() -> Result<std::string> {
            if (index + 1 >= argc) return bad_request(argument + " needs a value");
            return std::string(argv[++index]);
        };
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so an unknown argument after --help still gives an error.
            options.show_help = true;
        } else if (argument == "--open-sign-ups") {
            options.open_sign_ups = true;
        } else if (argument == "--seed-demo") {
            options.seed_demo = true;
        } else if (argument == "--port" || argument == "--data" || argument == "--static" || argument == "--deploy" ||
                   argument == "--allow-origin") {
            auto value = next();
            if (!value) return value.error();
            if (argument == "--port") {
                char* end = nullptr;
                long port = std::strtol(value->c_str(), &end, 10);
                // 80x fails because parsing stops before the end, and a number too large for long
                // is clamped to its maximum and fails the range test. An empty value needs its own
                // test, as its end pointer already stands on the terminator.
                if (value->empty() || *end != '\0' || port < 0 || port > 65535) return bad_request("--port needs a number from 0 to 65535");
                options.port = static_cast<int>(port);
            } else if (argument == "--data") {
                options.data_dir = *value;
            } else if (argument == "--static") {
                options.static_dir = *value;
            } else if (argument == "--deploy") {
                options.deploy_file = *value;
            } else {
                options.allowed_origins.push_back(*value);
            }
        } else {
            return bad_request("unknown argument " + argument);
        }
    }
    return options;
}

}  // namespace halvex
