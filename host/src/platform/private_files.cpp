/*
 * Narrows the process umask, tightens what already exists in the given folders, and keeps the
 * former umask for launched programs. Permission errors are ignored, so one stubborn entry does
 * not stop the rest.
 */
#include "private_files.h"

#include <sys/stat.h>

#include <atomic>
#include <system_error>

namespace halvex::platform {
namespace {

std::atomic<mode_t> g_user_umask{022};

void make_private(const std::filesystem::path& path, bool folder) {
    std::error_code error;
    std::filesystem::permissions(path, folder ? std::filesystem::perms::owner_all
                                              : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace | std::filesystem::perm_options::nofollow, error);
}

}  // namespace

void make_host_files_private(const std::vector<std::filesystem::path>& folders) {
    // umask() returns the previous mask, so one call both sets and saves; a second run would save
    // 077.
    g_user_umask = ::umask(077);
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // symlink_status does not follow links, so a folder that is a link or is missing is
        // skipped.
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) continue;
        make_private(folder, true);
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const auto status = it->symlink_status(error);
            // Links and other special files match neither case and keep their mode.
            if (std::filesystem::is_directory(status)) make_private(it->path(), true);
            else if (std::filesystem::is_regular_file(status)) make_private(it->path(), false);
        }
    }
}

void restore_user_umask(void*) { ::umask(g_user_umask.load()); }

}  // namespace halvex::platform
