/*
 * Routes a notification to e-mail or Telegram and looks up the Telegram chats a user has linked.
 * deliver turns away an unconfigured channel first, then passes mail to send_mail or text to the
 * bot. Chat lookups first run link_started_chats on the bot's updates, then list what the database
 * holds for the user. recipient_of builds the Recipient for deliver from the stored preferences.
 */
#include "notifications/notification_channels.h"

#include <curl/curl.h>

#include "notifications/smtp_mailer.h"
#include "notifications/telegram_start_links.h"

namespace halvex {

namespace {

// Gives "" for a missing group, a missing member and a value that is neither string nor integer,
// so callers test only for empty. A chatId stored as the number 4217 becomes "4217", and " 4217\n"
// gives the same.
std::string trimmed_text(const nlohmann::json& group, const char* member) {
    if (!group.is_object() || !group.contains(member)) return "";
    const nlohmann::json& value = group[member];
    std::string text = value.is_string() ? value.get<std::string>() : value.is_number_integer() ? std::to_string(value.get<std::int64_t>()) : "";
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

nlohmann::json group_of(const nlohmann::json& preferences, const char* name) {
    return preferences.is_object() && preferences.contains(name) ? preferences[name] : nlohmann::json();
}

}  // namespace

Recipient recipient_of(const nlohmann::json& preferences, const std::string& user_id, const std::string& account_email) {
    Recipient recipient{user_id, trimmed_text(group_of(preferences, "email"), "address"), trimmed_text(group_of(preferences, "telegram"), "chatId")};
    if (recipient.email_address.empty()) recipient.email_address = account_email;
    return recipient;
}

// m_telegram keeps a reference to m_settings, not to the settings parameter, which has been moved
// from by then. m_settings must therefore stay declared before m_telegram in the class.
NotificationChannels::NotificationChannels(ChannelSettings settings, Database& database, const std::string& install_key)
    : m_settings(std::move(settings)), m_telegram(m_settings), m_codes(database, install_key), m_links(database) {
    // libcurl's global set-up is not thread-safe; the channels are built once, before any request.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

// Any value other than email is taken as Telegram, here and in deliver, so a further channel needs
// its own branch in both.
bool NotificationChannels::configured(DeliveryChannel channel) const {
    return channel == DeliveryChannel::email ? m_settings.email_configured() : m_settings.telegram_configured();
}

TelegramChats NotificationChannels::telegram_chats(const std::string& user_id) {
    if (!m_settings.telegram_configured()) return {false, delivery_unavailable_reason(DeliveryChannel::telegram), {}};
    Status linked = link_started_chats(m_telegram, m_links, m_codes, m_settings.telegram_bot_id());
    if (!linked) return {false, linked.error().message, {}};
    // Read after linking, so a chat whose start code has just arrived is already in the list.
    return {true, "", m_links.chats_of(user_id)};
}

TelegramChats NotificationChannels::take_over_telegram(const std::string& user_id) {
    if (!m_settings.telegram_configured()) return {false, delivery_unavailable_reason(DeliveryChannel::telegram), {}};
    // Telegram refuses getUpdates while a webhook is set, so the lookup below can work only once
    // this has succeeded.
    Status dropped = m_telegram.drop_webhook();
    if (!dropped) return {false, dropped.error().message, {}};
    return telegram_chats(user_id);
}

Status NotificationChannels::deliver(DeliveryChannel channel, const Recipient& recipient, const std::string& subject,
                                     const std::string& text) {
    if (!configured(channel)) return bad_request(delivery_unavailable_reason(channel));
    if (channel == DeliveryChannel::email) return send_mail(m_settings, {recipient.email_address, subject, text});
    // An empty chat id skips the link check on purpose of the message: send_message then asks for
    // a chat id instead of reporting an unlinked chat.
    if (!recipient.telegram_chat_id.empty() && !m_links.is_linked(recipient.user_id, recipient.telegram_chat_id))
        return forbidden("This Telegram chat is not linked to your account. Open the bot with the link in your notification settings, "
                         "press Start, then use Find my chat.",
                         "telegram_chat_not_linked");
    return m_telegram.send_message(recipient.telegram_chat_id, subject + "\n\n" + text);
}

}  // namespace halvex
