#include "desktop_notifier.h"

#include "core/app_config.h"
#include "core/host_log.h"

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::desktop_notifier";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 2000;

void warn(const std::string& what, GError* error) {
    host_log(kLogTarget, LogLevel::Warn, what + (error != nullptr ? std::string(": ") + error->message : ""));
    g_clear_error(&error);
}

// Calls a method of the bus itself and returns its reply, or nullptr.
GVariant* call_bus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply_type,
                   GError** error) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                       kCallTimeoutMs, nullptr, error);
}

bool name_has_owner(GDBusConnection* bus) {
    GVariant* reply = call_bus(bus, "NameHasOwner", g_variant_new("(s)", kService), "(b)", nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

bool name_is_activatable(GDBusConnection* bus) {
    GVariant* reply = call_bus(bus, "ListActivatableNames", nullptr, "(as)", nullptr);
    if (reply == nullptr) return false;
    const gchar** names = nullptr;
    g_variant_get(reply, "(^a&s)", &names);
    const bool found = names != nullptr && g_strv_contains(names, kService);
    g_free(names);
    g_variant_unref(reply);
    return found;
}

// A running daemon, or one the bus starts on the first notification.
bool notification_daemon_available(GDBusConnection* bus) { return name_has_owner(bus) || name_is_activatable(bus); }

}  // namespace

void DesktopNotifier::notify(const std::string& title, const std::string& body) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        warn("notification not shown, no session bus", error);
        return;
    }
    if (!notification_daemon_available(bus)) {
        warn("notification not shown, no notification daemon runs", nullptr);
        g_object_unref(bus);
        return;
    }
    const std::string app_name(app_config::kProductName);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kService, "/org/freedesktop/Notifications", kService, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(), body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) warn("notification not shown", error);
    else g_variant_unref(reply);
    g_object_unref(bus);
}

}  // namespace halvex::platform
