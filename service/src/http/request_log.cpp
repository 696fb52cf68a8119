#include "http/request_log.h"

#include <cstdio>
#include <mutex>

#include "core/clock.h"

namespace halvex {

std::string request_log_line(const HttpRequest& request, int status, double milliseconds) {
    std::string target = request.path;
    std::string last_name;
    char separator = '?';
    for (const auto& [name, value] : request.query) {
        if (name == last_name) continue;
        target += separator + name;
        separator = '&';
        last_name = name;
    }
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", milliseconds);
    return iso8601(now_ms()) + " " + request.method + " " + target + " " + std::to_string(status) + " " + timing;
}

void write_log_line(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace halvex
