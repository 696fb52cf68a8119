#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "notifications/delivery_channels.h"
#include "settings/settings_store.h"

namespace halvex {

// The user's "notification_preferences" setting as stored under the user and their organisation (the
// first one, as the Web UI uses it); null when none is stored.
nlohmann::json stored_notification_preferences(SettingsStore& settings, const std::string& user_id,
                                               const std::vector<std::string>& organisation_ids);

// The channels the preferences turn on: e-mail when `email.enabled` (or the older `emailDigest`) is
// true, Telegram when `telegram.enabled` is true.
std::vector<DeliveryChannel> enabled_channels(const nlohmann::json& preferences);

}  // namespace halvex
