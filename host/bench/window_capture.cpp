// Saves the pixels of an X window as a PNG file, as the X server shows them (the compositing
// check of host/bench compares the window with and without accelerated compositing).
// Usage: window_capture <window id> <output.png>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_capture <window id> <output.png>\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    const auto xid = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    GdkWindow* window = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), xid);
    if (window == nullptr) {
        std::fprintf(stderr, "window_capture: no window %s\n", argv[1]);
        return 1;
    }
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                   gdk_window_get_height(window));
    GError* error = nullptr;
    if (pixels == nullptr || !gdk_pixbuf_save(pixels, argv[2], "png", &error, nullptr)) {
        std::fprintf(stderr, "window_capture: %s\n", error != nullptr ? error->message : "cannot read the window");
        return 1;
    }
    g_object_unref(pixels);
    g_object_unref(window);
    return 0;
}
