#pragma once
// The host's run routine: logger, application context, window, event loop.

namespace halvex::platform {

// Runs the program until its window closes and returns the process exit code. Start-up failures
// are fatal: their message goes to standard error and the process ends with status 1.
int run_host(int argc, char** argv);

}  // namespace halvex::platform
