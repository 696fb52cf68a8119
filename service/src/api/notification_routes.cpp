#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "core/json_body.h"
#include "notifications/delivery_channels.h"
#include "notifications/stored_preferences.h"

namespace halvex {

namespace {

// Replies of the Telegram calls: the bot is not configured, so there are no chats to read or take over.
void reply_telegram_unavailable(HttpResponse& response) {
    response.set_json(200, {{"ok", false},
                            {"error", delivery_unavailable_reason(DeliveryChannel::telegram)},
                            {"chats", nlohmann::json::array()}});
}

void channel_status(const ServiceContext& context, const ApiCaller& caller, HttpResponse& response) {
    response.set_json(200, {{"preferences", stored_notification_preferences(context.settings, caller.user_id, caller.organisation_ids)},
                            {"channels", {{"email", false}, {"telegram", false}, {"telegramBot", ""}}}});
}

void send_test(const nlohmann::json& body, HttpResponse& response) {
    auto channel = delivery_channel_named(text_member(body, "channel"));
    if (!channel) return reply_api_error(response, 400, "channel must be \"email\" or \"telegram\".");
    response.set_json(200, {{"ok", false}, {"error", delivery_unavailable_reason(*channel)}});
}

// Sends today's unsent insights on every channel the stored preferences turn on; a channel that
// cannot deliver adds its reason to `errors`.
void send_digest(const ServiceContext& context, const ApiCaller& caller, HttpResponse& response) {
    auto channels = enabled_channels(stored_notification_preferences(context.settings, caller.user_id, caller.organisation_ids));
    nlohmann::json errors = nlohmann::json::array();
    if (channels.empty()) errors.push_back("No delivery channel is enabled. Turn on Email or Telegram and save your notification settings.");
    for (DeliveryChannel channel : channels) errors.push_back(delivery_unavailable_reason(channel));
    response.set_json(200, {{"ok", false}, {"sent", 0}, {"errors", errors}});
}

}  // namespace

void register_notification_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/notifications", authenticated(context, [&context](const ApiCaller& caller, HttpRequest&, HttpResponse& response) {
                   channel_status(context, caller, response);
               }));
    router.add("POST", "/api/notifications/test",
               authenticated_with_body(context, [](const ApiCaller&, const nlohmann::json& body, HttpResponse& response) {
                   send_test(body, response);
               }));
    router.add("GET", "/api/notifications/telegram/chats",
               authenticated(context, [](const ApiCaller&, HttpRequest&, HttpResponse& response) { reply_telegram_unavailable(response); }));
    router.add("POST", "/api/notifications/telegram/relink",
               authenticated_with_body(context, [](const ApiCaller&, const nlohmann::json&, HttpResponse& response) {
                   reply_telegram_unavailable(response);
               }));
    router.add("POST", "/api/notifications/digest",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json&, HttpResponse& response) {
                   send_digest(context, caller, response);
               }));
}

}  // namespace halvex
