#include "gio_url_opener.h"

#include "private_files.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace halvex::platform {
namespace {

// Launches the scheme's default application directly when it is a desktop entry, so that it starts
// with the user's umask rather than the host's private one; anything else through GIO's default path.
gboolean launch(const std::string& url, GError** error) {
    GAppInfo* handler = nullptr;
    if (char* scheme = g_uri_parse_scheme(url.c_str())) {
        handler = g_app_info_get_default_for_uri_scheme(scheme);
        g_free(scheme);
    }
    if (handler == nullptr || !G_IS_DESKTOP_APP_INFO(handler)) {
        g_clear_object(&handler);
        return g_app_info_launch_default_for_uri(url.c_str(), nullptr, error);
    }
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(handler), &uris, nullptr, G_SPAWN_SEARCH_PATH, &restore_user_umask, nullptr, nullptr,
        nullptr, error);
    g_object_unref(handler);
    return launched;
}

}  // namespace

Status GioUrlOpener::open(const std::string& url) {
    GError* error = nullptr;
    if (launch(url, &error)) return Status::success();
    Status failure = Status::failure(error != nullptr ? error->message : "no handler for " + url);
    g_clear_error(&error);
    return failure;
}

}  // namespace halvex::platform
