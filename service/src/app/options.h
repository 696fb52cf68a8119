#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace halvex {

struct Options {
    int port = 8787;
    std::filesystem::path data_dir;
    std::filesystem::path static_dir;
    std::filesystem::path deploy_file;
    std::vector<std::string> allowed_origins;  // besides the service's own origin; defaults when none given
    bool seed_demo = false;
    bool open_sign_ups = false;
    bool show_help = false;
};

// Parses the command line; unset folders get their defaults.
Result<Options> parse_options(int argc, char** argv);

std::string usage_text();

}  // namespace halvex
