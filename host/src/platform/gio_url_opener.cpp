#include "gio_url_opener.h"

#include <gio/gio.h>

namespace halvex::platform {

Status GioUrlOpener::open(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return Status::success();
    Status failure = Status::failure(error != nullptr ? error->message : "no handler for " + url);
    g_clear_error(&error);
    return failure;
}

}  // namespace halvex::platform
