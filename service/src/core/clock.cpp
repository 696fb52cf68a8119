/*
 * Reads the wall clock and formats times in UTC, with both text forms built on the same split into
 * calendar parts.
 */
#include "core/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace halvex {

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

static std::tm utc_parts(std::int64_t epoch_ms) {
    std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
    std::tm parts{};
    // gmtime_r fills the caller's own struct, so concurrent calls share no buffer.
    gmtime_r(&seconds, &parts);
    return parts;
}

std::string iso8601(std::int64_t epoch_ms) {
    std::tm parts = utc_parts(epoch_ms);
    char text[64];
    // tm counts years from 1900 and months from 0. For 1500 the parts hold second 1 and the
    // remainder is 500, giving "1970-01-01T00:00:01.500+00:00".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d+00:00", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(epoch_ms % 1000));
    return text;
}

std::string utc_month(std::int64_t epoch_ms) {
    std::tm parts = utc_parts(epoch_ms);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", parts.tm_year + 1900, parts.tm_mon + 1);
    return text;
}

}  // namespace halvex
