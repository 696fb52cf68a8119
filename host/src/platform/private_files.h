#pragma once
// Files the host and its web processes create are private to the user: the web view's storage holds
// the signed-in session. The process runs with umask 077, which the web processes inherit; programs
// the host launches for the user get the user's own umask back.

#include <filesystem>
#include <vector>

namespace halvex::platform {

// Sets umask 077 for this process and the processes it starts, and makes what earlier runs left in
// `folders` private (folders 0700, files 0600). Call before anything is spawned.
void make_host_files_private(const std::vector<std::filesystem::path>& folders);

// For a child process about to run another program: restores the umask the host started with.
void restore_user_umask(void* unused);

}  // namespace halvex::platform
