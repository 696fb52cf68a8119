/*
 * Maps exact, lower-case channel names to their values and words the refusal for each channel.
 */
#include "notifications/delivery_channels.h"

namespace halvex {

std::optional<DeliveryChannel> delivery_channel_named(const std::string& name) {
    if (name == "email") return DeliveryChannel::email;
    if (name == "telegram") return DeliveryChannel::telegram;
    return std::nullopt;
}

std::string delivery_unavailable_reason(DeliveryChannel channel) {
    if (channel == DeliveryChannel::email)
        return "E-mail delivery is not configured on this service: no SMTP server is set up.";
    // Whatever is not e-mail ends here, so a new channel needs its own branch above.
    return "Telegram delivery is not configured on this service: no bot token is set up.";
}

}  // namespace halvex
