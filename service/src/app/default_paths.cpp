/*
 * Picks the data folder from the environment; an empty variable counts as unset, and with neither
 * variable set the system's temporary directory is the base.
 */
#include "app/default_paths.h"

#include <cstdlib>

namespace halvex {

std::filesystem::path default_data_dir() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (data_home && *data_home)
        base = data_home;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return base / "org.halvexbi.agent" / "service";
}

}  // namespace halvex
