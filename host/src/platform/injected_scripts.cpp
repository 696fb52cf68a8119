/*
 * Registers user scripts on a content manager, which runs them at document start in every page
 * that matches. The relay goes into a separate script world in all frames, while the other scripts
 * share the page's own world and are limited to top frames of the app's origin.
 */
#include "injected_scripts.h"

#include "bridge_world.h"
#include "core/app_config.h"
#include "injected_script_sources.h"

#include <string>

namespace halvex::platform {
namespace {

void add_script(WebKitUserContentManager* content_manager, WebKitUserScript* script) {
    webkit_user_content_manager_add_script(content_manager, script);
    // The content manager holds its own reference, so the one from the constructor is released
    // here.
    webkit_user_script_unref(script);
}

}  // namespace

void add_injected_scripts(WebKitUserContentManager* content_manager) {
    add_script(content_manager,
               webkit_user_script_new_for_world(scripts::kBridgeRelay, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                                nullptr, nullptr));

    const std::string own_pages = std::string(app_config::kOrigin) + "/*";
    // The list ends with a null pointer and borrows the text of `own_pages`, which therefore has
    // to live until the loop is done.
    const char* const allow_list[] = {own_pages.c_str(), nullptr};
    // Order matters: the link opener and the Notification replacement use the invoke entry.
    for (const char* source : {scripts::kBridgeEntry, scripts::kLinkOpener, scripts::kNotificationShim}) {
        add_script(content_manager,
                   webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
    }
}

}  // namespace halvex::platform
