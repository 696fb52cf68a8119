#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// Milliseconds since the Unix epoch.
std::int64_t now_ms();

// ISO 8601 UTC text with milliseconds, e.g. "2025-03-01T09:30:00.000+00:00".
std::string iso8601(std::int64_t epoch_ms);

// "YYYY-MM" of the UTC month holding the given time.
std::string utc_month(std::int64_t epoch_ms);

}  // namespace halvex
