#pragma once
// Opens a URL with the system's default handler (browser, mail or telephony application).

#include "bridge_types.h"

#include <string>

namespace halvex {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Called on a worker thread of the host, never on the window's thread; must be thread-safe.
    // Returns a failure with the system's error text when no handler could be launched.
    virtual Status open(const std::string& url) = 0;
};

}  // namespace halvex
