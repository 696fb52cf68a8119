#pragma once
// Shows desktop notifications through the operating system.

#include <string>

namespace halvex {

struct DesktopNotification {
    std::string title;
    std::string body;
    // Where a click on the notification takes the window: an in-app fragment route that
    // click_route_refusal admits, or empty when a click only dismisses the notification.
    std::string click_route;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Called on a worker thread of the host, never on the window's thread; must be thread-safe.
    // Failures (no notification daemon, timeouts) are logged as warnings by the implementation.
    virtual void notify(const DesktopNotification& notification) = 0;
};

}  // namespace halvex
