#pragma once
// Replaces invalid UTF-8 sequences with U+FFFD.

#include <string>
#include <string_view>

namespace halvex {

// Each maximal invalid subpart becomes one U+FFFD, as lossy UTF-8 decoders do.
std::string repair_utf8(std::string_view bytes);

}  // namespace halvex
