/*
 * Builds the web context on the app's own data and cache folders, which are prepared before WebKit
 * is given their paths. The caller owns the returned reference.
 */
#include "web_context_factory.h"

#include "asset_scheme.h"
#include "core/app_config.h"

namespace halvex::platform {

WebKitWebContext* create_web_context() {
    const auto data_dir = app_config::data_dir();
    const auto cache_dir = app_config::cache_dir();
    app_config::ensure_private_dir(data_dir);
    app_config::ensure_private_dir(cache_dir);

    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context keeps its own reference to the data manager.
    g_object_unref(data_manager);

    register_asset_scheme(context);
    return context;
}

}  // namespace halvex::platform
