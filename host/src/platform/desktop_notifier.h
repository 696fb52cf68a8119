#pragma once
// Desktop notifications through the freedesktop notification service on the session bus. A
// notification with a click route offers the daemon a default action; when the user invokes it,
// the click handler runs on the window's thread with that route.

#include "core/notification_clicks.h"
#include "core/notifier.h"

#include <gio/gio.h>

#include <functional>
#include <mutex>

namespace halvex::platform {

class DesktopNotifier : public Notifier {
public:
    using ClickHandler = std::function<void(const NotificationClick& click)>;

    DesktopNotifier() = default;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;
    ~DesktopNotifier() override;

    // Set on the window's thread once the window exists; an empty handler ignores clicks.
    void on_click(ClickHandler handler);

    // Blocks at most about two seconds: a daemon that owns the name but never answers cannot hang
    // the calling worker. When no daemon runs or can be started, logs a warning and returns.
    void notify(const DesktopNotification& notification) override;

private:
    // Subscribes to the daemon's click and close signals on `bus` once; they are delivered on the
    // thread of the default main context, the window's thread.
    void listen_for_clicks(GDBusConnection* bus);
    static void on_signal(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface,
                          const gchar* signal, GVariant* parameters, gpointer self);

    NotificationClicks m_clicks;
    ClickHandler m_click_handler;  // used on the window's thread only
    std::mutex m_bus_mutex;
    GDBusConnection* m_bus = nullptr;
    guint m_subscription = 0;
};

}  // namespace halvex::platform
