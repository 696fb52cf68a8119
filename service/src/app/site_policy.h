#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/deploy_profile.h"

namespace halvex {

// The headers every page of the web deployment is served with: a Content-Security-Policy that admits
// scripts, frames and connections only from the service and the hosts the profile names (the API, the
// account server, the human-verification script), and framing by no one (frame-ancestors and
// X-Frame-Options), so another site cannot load the signed-in app in a frame.
std::vector<std::pair<std::string, std::string>> site_security_headers(const DeployProfile& profile);

}  // namespace halvex
