#pragma once
// The process-wide logger used by the host's modules.

#include "log_level.h"
#include "logger.h"

#include <memory>
#include <string_view>

namespace halvex {

// Replaces the process-wide logger; records before the first call go to standard output only.
void install_logger(std::shared_ptr<Logger> logger);

// Opens the default logger: standard output plus the capped file in app_config::log_dir().
std::shared_ptr<Logger> open_default_logger();

void host_log(std::string_view target, LogLevel level, std::string_view message);

}  // namespace halvex
