#pragma once
// Severity of a log record; every level is recorded.

#include <string_view>

namespace halvex {

enum class LogLevel { Trace, Debug, Info, Warn, Error };

constexpr std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return "TRACE";
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

}  // namespace halvex
