#pragma once
// Opens URLs with the desktop's default handler through GIO.

#include "core/url_opener.h"

namespace halvex::platform {

class GioUrlOpener : public UrlOpener {
public:
    // Launches the handler without waiting for it; fails with GIO's error text when none exists.
    Status open(const std::string& url) override;
};

}  // namespace halvex::platform
