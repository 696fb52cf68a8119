/*
 * Shows notifications through the session bus and routes clicks on them back to the application.
 * notify blocks on the calling thread: it connects, checks that a daemon can answer, subscribes to
 * signals if the notification is clickable, sends it and records the returned id with its route.
 * Signals later arrive in on_signal on the default main context, where that id links a click to
 * its route. The signal subscription is made once and shared by later clickable notifications.
 */
#include "desktop_notifier.h"

#include "core/app_config.h"
#include "core/host_log.h"

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::desktop_notifier";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
// Applies to each bus call separately, not to a whole notify.
constexpr int kCallTimeoutMs = 2000;

void warn(const std::string& what, GError* error) {
    host_log(kLogTarget, LogLevel::Warn, what + (error != nullptr ? std::string(": ") + error->message : ""));
    // Frees the error but clears only the local pointer, so the caller must not use its own
    // afterwards.
    g_clear_error(&error);
}

// Calls a method of the bus itself and returns its reply, or nullptr.
GVariant* call_bus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply_type,
                   GError** error) {
    // The expected reply type is checked by GIO: a reply of another type comes back as nullptr
    // with an error. A floating parameters value is consumed by the call.
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                       kCallTimeoutMs, nullptr, error);
}

bool name_has_owner(GDBusConnection* bus) {
    GVariant* reply = call_bus(bus, "NameHasOwner", g_variant_new("(s)", kService), "(b)", nullptr);
    // A failed query counts as no owner, and the caller goes on to try the activatable names.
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
    // This format allocates only the array, while the strings still belong to the reply. The array
    // alone is therefore freed, and the reply must outlive the search.
    g_variant_get(reply, "(^a&s)", &names);
    const bool found = names != nullptr && g_strv_contains(names, kService);
    g_free(names);
    g_variant_unref(reply);
    return found;
}

// A running daemon, or one the bus starts on the first notification.
bool notification_daemon_available(GDBusConnection* bus) { return name_has_owner(bus) || name_is_activatable(bus); }

}  // namespace

DesktopNotifier::~DesktopNotifier() {
    // Without a bus no subscription was ever made. Otherwise unsubscribing comes before the
    // reference is dropped, because the subscription holds a plain pointer to this object.
    if (m_bus == nullptr) return;
    g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
    g_object_unref(m_bus);
}

void DesktopNotifier::on_click(ClickHandler handler) { m_click_handler = std::move(handler); }

void DesktopNotifier::listen_for_clicks(GDBusConnection* bus) {
    std::lock_guard lock(m_bus_mutex);
    // m_bus doubles as the mark that the subscription exists. The lock keeps two workers from both
    // finding it null and subscribing twice.
    if (m_bus != nullptr) return;
    // An extra reference is needed because notify releases its own when it ends.
    m_bus = G_DBUS_CONNECTION(g_object_ref(bus));
    // Called from a worker thread without a main context of its own: the signals go to the default
    // main context, which the window's thread runs.
    m_subscription = g_dbus_connection_signal_subscribe(bus, kService, kService, nullptr, kObjectPath, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, &DesktopNotifier::on_signal, this,
                                                        nullptr);
}

void DesktopNotifier::on_signal(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/,
                                const gchar* /*interface*/, const gchar* signal, GVariant* parameters,
                                gpointer self_pointer) {
    auto* self = static_cast<DesktopNotifier*>(self_pointer);
    const std::string_view name(signal);
    guint32 id = 0;
    // The type is checked before unpacking, since g_variant_get requires a format that matches the
    // value.
    if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        self->m_clicks.forget(id);
        return;
    }
    const gchar* text = nullptr;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    // The text is borrowed from parameters and valid only as long as they are.
    g_variant_get(parameters, "(u&s)", &id, &text);
    // The daemon sends the activation token before the action signal for the same id, so it is
    // stored until the click follows.
    if (name == "ActivationToken") {
        self->m_clicks.note_activation_token(id, text);
    } else if (name == "ActionInvoked") {
        std::optional<NotificationClick> click = self->m_clicks.take(id, text);
        // Nothing happens when take returns no click or no handler is set.
        if (click && self->m_click_handler) self->m_click_handler(*click);
    }
}

void DesktopNotifier::notify(const DesktopNotification& notification) {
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
    const bool clickable = !notification.click_route.empty();
    // Subscribing before the notification is sent ensures that the signal match is in place by the
    // time a user can click.
    if (clickable) listen_for_clicks(bus);
    const std::string app_name(app_config::kProductName);
    GVariantBuilder actions;
    // The element type is given explicitly because an empty array could not be typed from its
    // contents.
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (clickable) {
        // Actions are a flat list of key and label pairs; "default" is the key for activating the
        // notification itself.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Open");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The zero id asks for a new notification rather than replacing one, the empty string names no
    // icon, and -1 leaves the display time to the daemon. Both builders are consumed while the
    // parameters are built.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kService, kObjectPath, kService, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", notification.title.c_str(),
                      notification.body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        warn("notification not shown", error);
    } else {
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        if (clickable) {
            // The id is known only from the reply, so the route can't be recorded earlier.
            m_clicks.remember(id, notification.click_route);
            host_log(kLogTarget, LogLevel::Info,
                     "notification " + std::to_string(id) + " shown; a click opens " + notification.click_route);
        }
        g_variant_unref(reply);
    }
    g_object_unref(bus);
}

}  // namespace halvex::platform
