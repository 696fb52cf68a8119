#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace halvex {

// The per-install signing key: 32 random bytes in `file`, created with mode 0600 on first use.
Result<std::string> load_or_create_install_key(const std::filesystem::path& file);

}  // namespace halvex
