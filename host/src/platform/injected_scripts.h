#pragma once
// The scripts the host places into pages before any page script runs.

#include <webkit2/webkit2.h>

namespace halvex::platform {

// Adds to `content_manager`:
// - in the bridge world of every frame, the relay that stamps calls with the frame's origin;
// - in the top frame of pages of the private origin only: the invoke entry, the link opener and the
//   Notification replacement.
void add_injected_scripts(WebKitUserContentManager* content_manager);

}  // namespace halvex::platform
