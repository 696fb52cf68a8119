/*
 * Formats records as timestamped lines with the message redacted, then writes them to stdout, a
 * size-limited file, or both. The line is built before the mutex is taken; the lock then covers
 * both outputs and the tracked file size. A line that would pass the limit makes the file start
 * afresh, dropping the older records.
 */
#include "logger.h"

#include "secret_redaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace halvex {
namespace {

std::string utc_timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part within the current second: 1700000000123 gives 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// write() may accept only part of the text, so the loop resumes at the first unwritten byte.
bool write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Logger::Logger(LoggerOptions options) : m_options(std::move(options)) {
    if (!m_options.file.empty()) open_file(false);
}

Logger::~Logger() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string Logger::format_line(std::string_view target, LogLevel level, std::string_view message) {
    std::string line = utc_timestamp();
    line += '[';
    line += target;
    line += "][";
    line += log_level_name(level);
    line += "] ";
    line += redact_secrets(message);
    line += '\n';
    return line;
}

void Logger::log(std::string_view target, LogLevel level, std::string_view message) {
    std::string line = format_line(target, level, message);
    std::lock_guard lock(m_mutex);
    if (m_options.to_stdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (m_fd >= 0) write_to_file(line);
}

// Closes the previous descriptor first. If opening fails, `m_fd` stays negative and log() skips
// the file.
void Logger::open_file(bool truncate) {
    if (m_fd >= 0) ::close(m_fd);
    // 0600 and no symlink following: the log may hold account e-mail addresses and URLs.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    m_fd = ::open(m_options.file.c_str(), flags, 0600);
    m_file_size = 0;
    if (m_fd < 0) return;
    ::fchmod(m_fd, 0600);
    struct stat info {};
    // Appending continues an existing file, so its present size has to count towards the limit.
    if (::fstat(m_fd, &info) == 0) m_file_size = static_cast<std::size_t>(info.st_size);
}

void Logger::write_to_file(const std::string& line) {
    // With a limit of 100 and 90 bytes in the file, a 20-byte line would reach 110, so the file is
    // replaced and the line becomes its first.
    if (m_file_size + line.size() > m_options.file_limit_bytes) {
        ::unlink(m_options.file.c_str());
        open_file(true);
        if (m_fd < 0) return;
    }
    // A single record longer than the limit is cut so that the file never passes it.
    const std::string& record = line.size() <= m_options.file_limit_bytes
                                    ? line
                                    : line.substr(0, m_options.file_limit_bytes - 1) + "\n";
    // With a limit of 100, a 150-byte line arrives here as 99 bytes plus the newline.
    if (write_all(m_fd, record)) m_file_size += record.size();
}

}  // namespace halvex
