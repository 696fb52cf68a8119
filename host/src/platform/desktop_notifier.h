#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.

#include "core/notifier.h"

namespace halvex::platform {

class DesktopNotifier : public Notifier {
public:
    // Blocks at most about two seconds: a daemon that owns the name but never answers cannot hang
    // the calling worker. When no daemon runs or can be started, logs a warning and returns.
    void notify(const std::string& title, const std::string& body) override;
};

}  // namespace halvex::platform
