#pragma once
// Shows desktop notifications through the operating system.

#include <string>

namespace halvex {

class Notifier {
public:
    virtual ~Notifier() = default;
    // Called on a worker thread of the host, never on the window's thread; must be thread-safe.
    // Failures (no notification daemon, timeouts) are logged as warnings by the implementation.
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

}  // namespace halvex
