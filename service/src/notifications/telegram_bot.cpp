#include "notifications/telegram_bot.h"

#include <nlohmann/json.hpp>

#include "notifications/web_request.h"

namespace halvex {

namespace {

std::string id_text(const nlohmann::json& id) {
    if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
    return id.is_string() ? id.get<std::string>() : std::string();
}

std::string text_of(const nlohmann::json& object, const char* member) {
    return object.contains(member) && object[member].is_string() ? object[member].get<std::string>() : std::string();
}

TelegramChat chat_of(const nlohmann::json& chat) {
    TelegramChat found{id_text(chat["id"]), text_of(chat, "title"), text_of(chat, "username")};
    if (found.title.empty()) {
        std::string first = text_of(chat, "first_name"), last = text_of(chat, "last_name");
        found.title = last.empty() ? first : first + " " + last;
    }
    if (found.title.empty()) found.title = found.username.empty() ? found.id : "@" + found.username;
    return found;
}

}  // namespace

TelegramChats chats_of_updates(const std::string& answer) {
    TelegramChats result;
    nlohmann::json updates = nlohmann::json::parse(answer, nullptr, false);
    if (!updates.is_array()) {
        result.error = "The Telegram bot API gave an answer that is not a list of updates.";
        return result;
    }
    result.ok = true;
    for (const auto& update : updates) {
        if (!update.is_object()) continue;
        for (const char* kind : {"message", "edited_message", "channel_post", "my_chat_member", "chat_member"}) {
            if (!update.contains(kind) || !update[kind].is_object() || !update[kind].contains("chat")) continue;
            const nlohmann::json& chat = update[kind]["chat"];
            if (!chat.is_object() || !chat.contains("id")) continue;
            TelegramChat found = chat_of(chat);
            if (found.id.empty()) continue;
            bool known = false;
            for (const auto& existing : result.chats) known = known || existing.id == found.id;
            if (!known) result.chats.push_back(found);
        }
    }
    return result;
}

Result<std::string> TelegramBot::call(const std::string& method, const std::string& json_body) {
    if (!m_settings.telegram_configured())
        return bad_request("Telegram delivery is not configured on this service: no bot token is set up.");
    std::string base = m_settings.telegram_api_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.rfind("https://", 0) != 0 && !(base.rfind("http://", 0) == 0 && is_loopback_url(base)))
        return internal_error("The service's TELEGRAM_API_URL must be an https URL.");
    WebReply reply = web_request(base + "/bot" + m_settings.telegram_bot_token + "/" + method, json_body.empty() ? "{}" : json_body);
    if (reply.status == 0) return internal_error("Could not reach the Telegram bot API: " + reply.error + ".");
    nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (!answer.is_object()) return internal_error("The Telegram bot API answered with HTTP " + std::to_string(reply.status) + ".");
    if (answer.value("ok", false) != true) {
        std::string description = text_of(answer, "description");
        return bad_request(description.empty() ? "Telegram refused the request (HTTP " + std::to_string(reply.status) + ")." : description);
    }
    return answer.contains("result") ? answer["result"].dump() : std::string("null");
}

std::string TelegramBot::user_name() {
    std::lock_guard lock(m_mutex);
    if (!m_user_name.empty()) return m_user_name;
    auto me = call("getMe", "");
    if (!me) return "";
    nlohmann::json bot = nlohmann::json::parse(*me, nullptr, false);
    std::string name = bot.is_object() ? text_of(bot, "username") : "";
    if (!name.empty()) m_user_name = "@" + name;
    return m_user_name;
}

TelegramChats TelegramBot::chats() {
    auto updates = call("getUpdates", R"({"limit":100,"timeout":0})");
    if (!updates) return {false, updates.error().message, {}};
    return chats_of_updates(*updates);
}

TelegramChats TelegramBot::take_over() {
    auto dropped = call("deleteWebhook", R"({"drop_pending_updates":false})");
    if (!dropped) return {false, dropped.error().message, {}};
    return chats();
}

Status TelegramBot::send_message(const std::string& chat_id, const std::string& text) {
    if (chat_id.empty()) return bad_request("Enter your Telegram chat ID, or use Find my chat, first.");
    auto sent = call("sendMessage", nlohmann::json{{"chat_id", chat_id}, {"text", text}, {"disable_web_page_preview", true}}.dump());
    if (!sent) return sent.error();
    return success();
}

}  // namespace halvex
