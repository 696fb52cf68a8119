/*
 * Reports a caller's notification preferences and channels, sends test messages and insight
 * digests, and lists or relinks Telegram chats. send_test and send_digest both pass preferences
 * and the account's e-mail to recipient_of to find where a message goes. A test may use unsaved
 * values from the request, while a digest relies on the stored ones. Trouble with delivery or with
 * Telegram is mostly reported inside a 200 reply, through ok and an error text, so clients have to
 * look at ok and not just at the status.
 */
#include <algorithm>

#include "api/api_auth.h"
#include "api/api_reply.h"
#include "api/api_routes.h"
#include "audit/service_action.h"
#include "core/clock.h"
#include "core/json_body.h"
#include "notifications/delivery_channels.h"
#include "notifications/insight_digest.h"
#include "notifications/stored_preferences.h"

namespace halvex {

namespace {

// Bounds how many of the latest insights are read for one digest. The ones to send are picked from
// these, so an insight further back is not considered.
constexpr std::size_t digest_insight_scan = 200;

// Gives an empty text when the user's record cannot be found, so callers need no error path of
// their own.
std::string account_email(const ServiceContext& context, const ApiCaller& caller) {
    auto user = context.users.find_by_id(caller.user_id);
    return user ? user->email : std::string();
}

// Shared by the chat list and the relink route, so both answer in one shape. A failed lookup keeps
// the chats array and adds error.
nlohmann::json chats_reply(const TelegramChats& found) {
    nlohmann::json chats = nlohmann::json::array();
    for (const TelegramChat& chat : found.chats) {
        nlohmann::json entry = {{"id", chat.id}, {"title", chat.title}};
        if (!chat.username.empty()) entry["username"] = chat.username;
        chats.push_back(entry);
    }
    nlohmann::json reply = {{"ok", found.ok}, {"chats", chats}};
    if (!found.ok) reply["error"] = found.error;
    return reply;
}

// The channels the service has, with the bot's name and, for the start link to the bot, the caller's
// own link code.
void channel_status(const ServiceContext& context, const ApiCaller& caller, HttpResponse& response) {
    // Decided once, because the bot's name and the link code are asked for only when Telegram is
    // set up. Without it telegramBot is an empty text and telegramLinkCode is left out.
    bool telegram = context.notifications.configured(DeliveryChannel::telegram);
    nlohmann::json channels = {{"email", context.notifications.configured(DeliveryChannel::email)},
                               {"telegram", telegram},
                               {"telegramBot", telegram ? context.notifications.telegram_bot_name() : ""}};
    if (telegram) channels["telegramLinkCode"] = context.notifications.telegram_link_code(caller.user_id);
    response.set_json(200, {{"preferences", stored_notification_preferences(context.settings, caller.user_id, caller.organisation_ids)},
                            {"channels", channels}});
}

// Being a member is not enough: the caller must have created one of their organisations, and one
// among several will do. With no organisations any_of is false, so such a caller is refused.
bool owns_an_organisation(const ServiceContext& context, const ApiCaller& caller) {
    return std::any_of(caller.organisation_ids.begin(), caller.organisation_ids.end(),
                       [&](const std::string& organisation_id) { return context.memberships.created_organisation(caller.user_id, organisation_id); });
}

// Sends a test message on one channel to the address or chat in `overrides` (the form as the user
// sees it), falling back to the account's e-mail.
void send_test(const ServiceContext& context, const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
    auto channel = delivery_channel_named(text_member(body, "channel"));
    if (!channel) return reply_api_error(response, 400, "channel must be \"email\" or \"telegram\".");
    // An overrides object replaces the stored preferences as a whole and is not merged with them.
    // Anything else in its place, such as null or a text, falls back to what is stored.
    nlohmann::json preferences = body.contains("overrides") && body["overrides"].is_object()
                                     ? body["overrides"]
                                     : stored_notification_preferences(context.settings, caller.user_id, caller.organisation_ids);
    Status sent = context.notifications.deliver(*channel, recipient_of(preferences, caller.user_id, account_email(context, caller)),
                                                "Halvex test notification",
                                                "This is a test message from Halvex. New insights will arrive here.");
    // Only a 403 becomes an HTTP error. Other delivery failures are returned as 200 with ok false
    // and the message, as the outcome of a test that did run.
    if (!sent && sent.error().status == 403) return reply_api_error(response, sent.error());
    if (!sent) return response.set_json(200, {{"ok", false}, {"error", sent.error().message}});
    response.set_json(200, {{"ok", true}});
}

// Sends today's unsent insights on every channel the stored preferences turn on.
void send_digest(const ServiceContext& context, const ApiCaller& caller, HttpResponse& response) {
    nlohmann::json preferences = stored_notification_preferences(context.settings, caller.user_id, caller.organisation_ids);
    std::vector<Insight> insights;
    // Only the first organisation's insights are used: a caller in A and B gets A's. With no
    // organisation the list stays empty and send_insight_digest is still called, with nothing to
    // report on.
    std::string organisation_id = caller.organisation_ids.empty() ? "" : caller.organisation_ids.front();
    if (!organisation_id.empty()) insights = context.insights.latest(organisation_id, digest_insight_scan);
    DigestOutcome outcome = send_insight_digest(context.notifications, context.digests, insights, caller.user_id, enabled_channels(preferences),
                                                recipient_of(preferences, caller.user_id, account_email(context, caller)), now_ms());
    // Recorded once at least one channel got the digest. If two channels are on and one fails,
    // sent is 1 and errors has an entry: the record says partial, and the reply has ok false with
    // sent 1. If nothing was due and nothing failed, ok is true with sent 0 and no record is made.
    if (outcome.sent > 0)
        record_service_action(context.audit, caller.user_id, organisation_id, "notification.digest_sent", "notifications",
                              "Sent a digest of " + std::to_string(outcome.insights) + " insight(s) to " + std::to_string(outcome.sent) +
                                  " channel(s).",
                              outcome.errors.empty() ? "completed" : "partial");
    response.set_json(200, {{"ok", outcome.errors.empty()}, {"sent", outcome.sent}, {"errors", outcome.errors}});
}

}  // namespace

void register_notification_routes(Router& router, const ServiceContext& context) {
    router.add("GET", "/api/notifications", authenticated(context, [&context](const ApiCaller& caller, HttpRequest&, HttpResponse& response) {
                   channel_status(context, caller, response);
               }));
    router.add("POST", "/api/notifications/test",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json& body, HttpResponse& response) {
                   send_test(context, caller, body, response);
               }));
    router.add("GET", "/api/notifications/telegram/chats",
               authenticated(context, [&context](const ApiCaller& caller, HttpRequest&, HttpResponse& response) {
                   response.set_json(200, chats_reply(context.notifications.telegram_chats(caller.user_id)));
               }));
    // Taking the bot over drops a webhook that every organisation's notifications depend on.
    router.add("POST", "/api/notifications/telegram/relink",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json&, HttpResponse& response) {
                   // The ownership test has to come before take_over_telegram, since the takeover
                   // affects the bot for everyone and not just for this caller.
                   if (!owns_an_organisation(context, caller))
                       return reply_api_error(response, forbidden("Only an organisation owner can switch the Telegram bot to Halvex."));
                   response.set_json(200, chats_reply(context.notifications.take_over_telegram(caller.user_id)));
               }));
    router.add("POST", "/api/notifications/digest",
               authenticated_with_body(context, [&context](const ApiCaller& caller, const nlohmann::json&, HttpResponse& response) {
                   send_digest(context, caller, response);
               }));
}

}  // namespace halvex
