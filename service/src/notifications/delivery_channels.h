#pragma once

#include <optional>
#include <string>

namespace halvex {

enum class DeliveryChannel { email, telegram };

// "email" or "telegram"; nothing for any other name.
std::optional<DeliveryChannel> delivery_channel_named(const std::string& name);

// Why the service cannot deliver on `channel`. This service has no mail transport (SMTP) and no
// Telegram bot token among its settings, so every channel reports that it is not configured; the
// texts are shown to the user as they are.
std::string delivery_unavailable_reason(DeliveryChannel channel);

}  // namespace halvex
