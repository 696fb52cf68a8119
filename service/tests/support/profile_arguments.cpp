/*
 * Copies the default profile into a temporary file and appends the settings after it; the process
 * id in the file name keeps concurrent test processes apart.
 */
#include "support/profile_arguments.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace halvex::test {

std::vector<std::string> profile_arguments(const std::string& name, const std::string& settings) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("halvex-" + name + "-" + std::to_string(::getpid()) + ".env");
    std::ifstream defaults(HALVEX_DEPLOY_FILE);
    std::ofstream profile(path);
    profile << defaults.rdbuf() << "\n" << settings << "\n";
    return {"--deploy", path.string()};
}

}  // namespace halvex::test
