#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/result.h"
#include "documents/stored_record_quota.h"

namespace halvex {

// The deployment profile's KEY=value settings ("#" starts a comment line).
struct DeployProfile {
    std::map<std::string, std::string> values;

    std::string value(const std::string& key) const;
};

// Limits on what one client address may do, from the profile's REGISTRATIONS_PER_HOUR and
// VERIFICATION_TOKENS_PER_HOUR (a few accounts an hour by default; the e2e profile raises them).
struct AddressLimits {
    std::size_t registrations_per_hour = 5;
    std::size_t verification_tokens_per_hour = 30;
};

// Reads the file and checks that APPWRITE_PROJECT_ID and DATABASE_ID are set.
Result<DeployProfile> read_deploy_profile(const std::filesystem::path& file);

// The address limits the profile sets; a set value must be a whole number from 1 up.
Result<AddressLimits> address_limits(const DeployProfile& profile);

// STORED_RECORDS_PER_ORGANISATION and STORED_RECORD_MEGABYTES_PER_ORGANISATION, when set.
Result<StoredRecordLimits> stored_record_limits(const DeployProfile& profile);

}  // namespace halvex
