#pragma once

#include <filesystem>

namespace halvex {

// The per-user data folder of the service: $XDG_DATA_HOME (else ~/.local/share) /org.halvexbi.agent/service.
std::filesystem::path default_data_dir();

}  // namespace halvex
