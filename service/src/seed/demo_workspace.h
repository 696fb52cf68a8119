#pragma once

#include <filesystem>
#include <string>

#include "app/service_context.h"
#include "core/result.h"

namespace halvex {

struct DemoCredentials {
    std::string email;
    std::string password;  // empty when the demo existed and its credentials file is gone
    bool created = false;
};

inline constexpr const char* demo_email = "demo@halvex.local";
inline constexpr const char* demo_credentials_file = "demo-credentials.txt";

// Creates the demo workspace unless it exists: a user with a random password, an organisation with
// its membership and "workspace_context", and twelve months of sales orders imported as the CSV file
// "sales_orders.csv". The password is written to demo-credentials.txt (mode 0600) in the data folder.
Result<DemoCredentials> seed_demo_workspace(ServiceContext& context, const std::filesystem::path& data_dir);

}  // namespace halvex
