#include "window_icon.h"

#include "core/host_log.h"
#include "embedded_icons.h"

namespace halvex::platform {
namespace {

GdkPixbuf* decode_png(const unsigned char* data, std::size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* pixbuf = nullptr;
    if (loader != nullptr && gdk_pixbuf_loader_write(loader, data, size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
    }
    if (loader != nullptr) g_object_unref(loader);
    return pixbuf;
}

}  // namespace

void set_window_icon(GtkWindow* window) {
    GList* pixbufs = nullptr;
    for (const auto& icon : icons::kIcons) {
        if (GdkPixbuf* pixbuf = decode_png(icon.data, icon.size)) pixbufs = g_list_append(pixbufs, pixbuf);
        else host_log("halvex_agent::window_icon", LogLevel::Warn, "an embedded icon is not a readable PNG");
    }
    if (pixbufs == nullptr) return;
    gtk_window_set_icon_list(window, pixbufs);
    g_list_free_full(pixbufs, g_object_unref);
}

}  // namespace halvex::platform
