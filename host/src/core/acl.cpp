/*
 * Decides by name which bridge commands exist for the page, and by caller who may use them. The
 * grant table is flattened into full command names once, and a hash set of views over those names
 * answers the lookups. The name check and the caller check know nothing of each other, so passing
 * one says nothing about the other. The list must stay unchanged for the life of the process,
 * because the set points into its strings.
 */
#include "acl.h"

#include "app_config.h"

#include <unordered_set>
#include <utility>

namespace halvex::acl {
namespace {

using Grant = std::pair<std::string_view, std::vector<std::string_view>>;

// Per service, the operations the grant admits. The rows after "store" are the standard read-only
// and utility operations of a desktop web-view host; the page calls none of them.
const std::vector<Grant>& grants() {
    // Adding or removing an operation here changes what the page may call, and also the total of
    // 129 given in acl.h.
    static const std::vector<Grant> table = {
        {"http", {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
          "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
          "register_listener", "remove_active", "remove_listener", "request_permission", "show"}},
        {"shell", {"open"}},
        {"store",
         {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
          "set", "values"}},
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
          "version", "runtime_version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
          "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
          "text"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
          "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
          "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
          "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
          "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
    };
    return table;
}

// The views refer to the strings owned by admitted_commands(). That list is static and const, so
// its strings never move, and it is finished before this set because the set's initializer calls
// it.
const std::unordered_set<std::string_view>& admitted_set() {
    static const std::unordered_set<std::string_view> set(admitted_commands().begin(), admitted_commands().end());
    return set;
}

}  // namespace

const std::vector<std::string>& admitted_commands() {
    // Built on the first call, and the language makes that first call thread-safe. The service
    // "http" with the operation "fetch" becomes "plugin:http|fetch".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [service, operations] : grants()) {
            for (std::string_view operation : operations) {
                all.push_back("plugin:" + std::string(service) + "|" + std::string(operation));
            }
        }
        return all;
    }();
    return names;
}

// An exact, case-sensitive match of the whole name: there are no wildcards, so "plugin:http|" or
// an empty command is not admitted.
bool is_admitted(std::string_view command) { return admitted_set().count(command) > 0; }

// This name has no row in the grant table, so is_admitted is false for it too. The separate answer
// lets a caller tell a known but refused command from an unknown one.
bool is_withheld(std::string_view command) { return command == "plugin:log|log"; }

bool caller_is_granted(const CallContext& caller) {
    return caller.top_frame && caller.window_label == app_config::kMainWindowLabel &&
           caller.origin == app_config::kOrigin;
}

std::string not_found_error(std::string_view command) { return "Command " + std::string(command) + " not found"; }

std::string not_allowed_error(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace halvex::acl
