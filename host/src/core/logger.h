#pragma once
// Thread-safe logger: one whole line per record to standard output and to one capped file.

#include "log_level.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace halvex {

struct LoggerOptions {
    bool to_stdout = true;
    std::filesystem::path file;  // empty: no file
    std::size_t file_limit_bytes = 40000;
};

class Logger {
public:
    explicit Logger(LoggerOptions options);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Writes "<UTC time>[<target>][<LEVEL>] <message>" with secrets in the message masked.
    // When the line would take the file past its limit, the file is deleted and begun anew.
    void log(std::string_view target, LogLevel level, std::string_view message);

    static std::string format_line(std::string_view target, LogLevel level, std::string_view message);

private:
    void open_file(bool truncate);
    void write_to_file(const std::string& line);

    LoggerOptions m_options;
    std::mutex m_mutex;
    int m_fd = -1;
    std::size_t m_file_size = 0;
};

}  // namespace halvex
