#pragma once
// The web context of the main window: persistent storage in the per-user folders and the private
// asset scheme.

#include <webkit2/webkit2.h>

namespace halvex::platform {

// A new context (owned by the caller) whose website data (local storage, IndexedDB) lives in the
// per-user data folder and survives restarts, and whose HTTP cache lives in the cache folder.
WebKitWebContext* create_web_context();

}  // namespace halvex::platform
