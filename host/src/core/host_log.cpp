/*
 * Holds one shared logger that can be replaced while other threads are logging. host_log takes its
 * own reference under the mutex and writes after releasing it, so a replaced logger lives until
 * its last record is done.
 */
#include "host_log.h"

#include "app_config.h"

#include <mutex>

namespace halvex {
namespace {

std::shared_ptr<Logger>& installed() {
    static std::shared_ptr<Logger> logger = std::make_shared<Logger>(LoggerOptions{});
    return logger;
}

std::mutex& installed_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Logger> current_logger() {
    std::lock_guard lock(installed_mutex());
    return installed();
}

}  // namespace

void install_logger(std::shared_ptr<Logger> logger) {
    std::lock_guard lock(installed_mutex());
    // The pointer must not be null, since host_log dereferences it without a check.
    installed() = std::move(logger);
}

std::shared_ptr<Logger> open_default_logger() {
    LoggerOptions options;
    options.file_limit_bytes = app_config::kLogFileLimitBytes;
    // Without a private folder no file is set, and the logger goes on without one.
    if (app_config::ensure_private_dir(app_config::log_dir())) {
        options.file = app_config::log_dir() / app_config::kLogFileName;
    }
    return std::make_shared<Logger>(std::move(options));
}

void host_log(std::string_view target, LogLevel level, std::string_view message) {
    current_logger()->log(target, level, message);
}

}  // namespace halvex
