#pragma once

#include <optional>
#include <string>

namespace halvex {

enum class DeliveryChannel { email, telegram };

// "email" or "telegram"; nothing for any other name.
std::optional<DeliveryChannel> delivery_channel_named(const std::string& name);

// Why the service cannot deliver on `channel`: it has no mail transport (SMTP) or no Telegram bot
// token among its settings. The texts are shown to the user as they are.
std::string delivery_unavailable_reason(DeliveryChannel channel);

}  // namespace halvex
