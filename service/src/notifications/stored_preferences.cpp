/*
 * Reads a user's notification preferences from the settings store and derives the enabled channels
 * from them. Missing and unreadable preferences both come out as JSON null, for which
 * enabled_channels returns an empty list, so the two functions can be chained without a check
 * between them.
 */
#include "notifications/stored_preferences.h"

namespace halvex {

namespace {

// Accepts only the JSON boolean true; the string "true" or the number 1 counts as off.
bool is_true(const nlohmann::json& object, const char* group, const char* member) {
    if (!object.is_object() || !object.contains(group) || !object[group].is_object()) return false;
    const nlohmann::json& value = object[group];
    return value.contains(member) && value[member] == true;
}

}  // namespace

nlohmann::json stored_notification_preferences(SettingsStore& settings, const std::string& user_id,
                                               const std::vector<std::string>& organisation_ids) {
    std::string organisation_id = organisation_ids.empty() ? std::string() : organisation_ids.front();
    SettingsFilter filter{user_id, organisation_id, std::string("notification_preferences"), std::nullopt, 1};
    auto records = settings.list(filter, {user_id, organisation_ids});
    if (records.empty()) return nullptr;
    // Parsing with exceptions turned off yields a discarded value for broken JSON, which the next
    // line turns into null.
    nlohmann::json value = nlohmann::json::parse(records.front().value_json, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

std::vector<DeliveryChannel> enabled_channels(const nlohmann::json& preferences) {
    std::vector<DeliveryChannel> channels;
    bool legacy_digest = preferences.is_object() && preferences.contains("emailDigest") && preferences["emailDigest"] == true;
    // Either flag is enough, so emailDigest = true keeps e-mail on even when email.enabled is
    // false. With both set, e-mail is still listed once.
    if (is_true(preferences, "email", "enabled") || legacy_digest) channels.push_back(DeliveryChannel::email);
    if (is_true(preferences, "telegram", "enabled")) channels.push_back(DeliveryChannel::telegram);
    return channels;
}

}  // namespace halvex
