#pragma once
// The host's build-time configuration and its per-user folders.

#include <filesystem>
#include <string_view>

namespace halvex::app_config {

inline constexpr std::string_view kProductName = "Halvex Agent";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "org.halvexbi.agent";
inline constexpr std::string_view kCompany = "halvexbi";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "Halvex Agent";
inline constexpr double kMainWindowWidth = 1100.0;
inline constexpr double kMainWindowHeight = 800.0;

// The private origin never changes between runs: the page's local storage is bound to it.
inline constexpr std::string_view kScheme = "halvexhost";
inline constexpr std::string_view kOrigin = "halvexhost://localhost";
inline constexpr std::string_view kStartPage = "halvexhost://localhost/index.html";

inline constexpr std::size_t kLogFileLimitBytes = 40000;
inline constexpr std::string_view kLogFileName = "halvex-agent.log";
inline constexpr std::string_view kCookieJarName = ".cookies";

// $XDG_DATA_HOME/org.halvexbi.agent (default ~/.local/share/org.halvexbi.agent).
std::filesystem::path data_dir();
// <data_dir>/logs
std::filesystem::path log_dir();
// $XDG_CACHE_HOME/org.halvexbi.agent (default ~/.cache/org.halvexbi.agent).
std::filesystem::path cache_dir();

// Creates `dir` and its parents with mode 0700 for the folders this call creates.
bool ensure_private_dir(const std::filesystem::path& dir);

}  // namespace halvex::app_config
