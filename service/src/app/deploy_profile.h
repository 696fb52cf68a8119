#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/result.h"

namespace halvex {

// The deployment profile's KEY=value settings ("#" starts a comment line).
struct DeployProfile {
    std::map<std::string, std::string> values;

    std::string value(const std::string& key) const;
};

// Reads the file and checks that APPWRITE_PROJECT_ID and DATABASE_ID are set.
Result<DeployProfile> read_deploy_profile(const std::filesystem::path& file);

}  // namespace halvex
