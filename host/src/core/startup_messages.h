#pragma once
// Texts of the fatal start-up failures, written to standard error before the process ends.

#include <string_view>

namespace halvex::startup_messages {

inline constexpr std::string_view kThreadCreationFailed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kContextPanicked = "generated application context panicked during creation";
inline constexpr std::string_view kRunFailedPrefix = "error while running application: ";

}  // namespace halvex::startup_messages
