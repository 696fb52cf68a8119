#pragma once
// Service base URLs of the deployment profile the program was built for (deploy/<profile>.env).

#include <string_view>

namespace halvex::deployment_profile {

extern const std::string_view kApiUrl;
extern const std::string_view kAppwriteEndpoint;
extern const std::string_view kPortalUrl;

}  // namespace halvex::deployment_profile
