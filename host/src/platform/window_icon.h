#pragma once
// The application's icon on the main window, from the PNG images compiled into the program.

#include <gtk/gtk.h>

namespace halvex::platform {

// Sets every embedded icon size on `window`, so the desktop picks the one it needs.
void set_window_icon(GtkWindow* window);

}  // namespace halvex::platform
