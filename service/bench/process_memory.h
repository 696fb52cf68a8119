#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace halvex::bench {

// Kilobytes of a /proc/<pid>/status line ("VmRSS", "VmHWM"); -1 when the line is missing.
inline long status_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts a new peak for VmHWM.
inline void reset_peak(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

}  // namespace halvex::bench
