#include "http/request_log.h"

#include <cstdio>
#include <mutex>

#include "core/clock.h"

namespace halvex {

namespace {

constexpr std::size_t max_logged_target = 512;

// The request target as one safe line: control bytes escaped (a decoded path may hold a line break
// that would forge a log line), and cut short when long.
std::string loggable(const std::string& target) {
    std::string line;
    for (unsigned char c : target) {
        if (line.size() >= max_logged_target) return line + "…";
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

}  // namespace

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
    return iso8601(now_ms()) + " " + request.method + " " + loggable(target) + " " + std::to_string(status) + " " + timing;
}

void write_log_line(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace halvex
