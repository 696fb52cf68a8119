/*
 * Reads the deployment profile into a key-value map and turns its numeric settings into limits for
 * the rest of the service. read_deploy_profile loads the text and insists on two keys; the limit
 * functions go through positive_setting, which keeps the built-in default for an unset key and
 * returns an error for a bad value.
 */
#include "app/deploy_profile.h"
#include "app/kept_row_setting.h"

#include <cstdlib>
#include <fstream>

namespace halvex {

namespace {

std::string trim(const std::string& text) {
    // The carriage return is in the set because getline leaves it on lines that end in CRLF.
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// A missing key and a key with an empty value look the same to callers, so KEY= means not set.
std::string DeployProfile::value(const std::string& key) const {
    auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

Result<DeployProfile> read_deploy_profile(const std::filesystem::path& file) {
    std::ifstream stream(file);
    if (!stream) return bad_request("cannot read the deployment profile " + file.string());
    DeployProfile profile;
    for (std::string line; std::getline(stream, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits the line, so A=b=c gives A the value b=c. A repeated
        // key keeps its last value.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) return bad_request(file.string() + ": not a KEY=value line: " + line);
        profile.values[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    for (const char* key : {"APPWRITE_PROJECT_ID", "DATABASE_ID"})
        if (profile.value(key).empty()) return bad_request(file.string() + ": " + key + " is not set");
    return profile;
}

namespace {

// A whole number from 1 to `largest` under `key`, or `fallback` when the key is not set.
Result<std::size_t> positive_setting(const DeployProfile& profile, const char* key, std::size_t fallback, std::size_t largest) {
    std::string text = profile.value(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // 12x fails because parsing stops at the x, and an overflow yields the largest unsigned long
    // long, which is above the limit. The minus sign needs its own test since strtoull wraps:
    // -18446744073709551615 would come out as 1.
    if (*end != '\0' || text[0] == '-' || value == 0 || value > largest)
        return bad_request(std::string(key) + " must be a whole number from 1 to " + std::to_string(largest));
    return static_cast<std::size_t>(value);
}

}  // namespace

Result<AddressLimits> address_limits(const DeployProfile& profile) {
    AddressLimits limits;
    // Each target points into limits, so it supplies the default and also receives the result.
    for (auto [key, target] : {std::pair{"REGISTRATIONS_PER_HOUR", &limits.registrations_per_hour},
                               std::pair{"VERIFICATION_TOKENS_PER_HOUR", &limits.verification_tokens_per_hour}}) {
        auto value = positive_setting(profile, key, *target, 1'000'000);
        if (!value) return value.error();
        *target = *value;
    }
    return limits;
}

Result<StoredRecordLimits> stored_record_limits(const DeployProfile& profile) {
    StoredRecordLimits limits;
    auto records = positive_setting(profile, "STORED_RECORDS_PER_ORGANISATION", limits.max_records, 10'000'000);
    if (!records) return records.error();
    auto megabytes = positive_setting(profile, "STORED_RECORD_MEGABYTES_PER_ORGANISATION", limits.max_bytes / (1024 * 1024), 1'000'000);
    if (!megabytes) return megabytes.error();
    limits.max_records = *records;
    // A setting of 50 becomes 52,428,800 bytes; the cap of 1,000,000 megabytes keeps the product
    // well within a 64-bit size.
    limits.max_bytes = *megabytes * 1024 * 1024;
    return limits;
}

Result<KeptRowLimits> kept_row_limits(const DeployProfile& profile) {
    KeptRowLimits limits;
    auto rows = positive_setting(profile, "KEPT_ROWS_PER_ORGANISATION", limits.rows_per_organisation, 1'000'000'000);
    if (!rows) return rows.error();
    limits.rows_per_organisation = *rows;
    return limits;
}

}  // namespace halvex
