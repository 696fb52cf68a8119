/*
 * Works out the per-user folders from the environment and creates folders private to their owner.
 * The paths are computed afresh on each call, and computing one creates nothing on disk.
 */
#include "app_config.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

namespace halvex::app_config {
namespace {

// An unset or empty HOME falls back to the system's temporary folder.
std::filesystem::path home_dir() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under $HOME.
std::filesystem::path xdg_dir(const char* variable, const std::filesystem::path& fallback_below_home) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return home_dir() / fallback_below_home;
}

}  // namespace

std::filesystem::path data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share") / kIdentifier; }

std::filesystem::path log_dir() { return data_dir() / "logs"; }

std::filesystem::path cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache") / kIdentifier; }

bool ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) return true;
    // mkdir makes one level only, so the parents come first. The recursion stops at the nearest
    // folder that exists; a bare relative name that does not exist yields false.
    if (!dir.has_parent_path() || !ensure_private_dir(dir.parent_path())) return false;
    // The second check accepts a folder that another process created in the meantime.
    return ::mkdir(dir.c_str(), 0700) == 0 || std::filesystem::is_directory(dir, error);
}

}  // namespace halvex::app_config
