#pragma once

#include <optional>
#include <string>

#include "app/deploy_profile.h"
#include "core/result.h"

namespace halvex {

// Where the service serves its own small web portal: the path of the profile's PORTAL_URL, e.g.
// "/portal". Profiles whose portal is this service (local, e2e) set SERVE_PORTAL=yes; a hosted
// deployment keeps its outside portal and leaves it unset.
struct PortalSettings {
    std::string path;
};

// Nothing when SERVE_PORTAL is unset or "no"; an error when it has another value, or when PORTAL_URL
// has no path of its own (or one the service already uses) for the portal to live at.
Result<std::optional<PortalSettings>> portal_settings(const DeployProfile& profile);

}  // namespace halvex
