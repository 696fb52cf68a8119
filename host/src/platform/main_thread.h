#pragma once
// Runs work on the GTK main thread, where every window and web view call must happen.

#include <functional>

namespace halvex::platform {

// Queues `work` to run once on the thread of the default GLib main context; callable from any thread.
void run_on_main_thread(std::function<void()> work);

}  // namespace halvex::platform
