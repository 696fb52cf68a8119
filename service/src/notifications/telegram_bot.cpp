/*
 * Talks to the Telegram bot API and turns its JSON into the service's own types. Requests go
 * through TelegramBot::call, which checks the base URL, posts the body, removes the token from
 * error texts and returns the result as JSON text. updates_of parses that text into updates, using
 * start_code_of to pick out link codes. Only the cached bot name is state that changes between
 * calls, and a mutex guards it.
 */
#include "notifications/telegram_bot.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "notifications/web_request.h"

namespace halvex {

namespace {

// How long the bot's user name is kept, and how soon a failed getMe is tried again.
constexpr std::chrono::hours name_lifetime{1};
constexpr std::chrono::seconds name_retry{30};
constexpr std::size_t max_start_code_length = 64;
const std::string redacted = "[bot token]";

// Group ids may be negative and are kept with their sign, as "-1001". Any other JSON type gives
// "", which makes updates_of pass over the chat.
std::string id_text(const nlohmann::json& id) {
    if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
    return id.is_string() ? id.get<std::string>() : std::string();
}

std::string text_of(const nlohmann::json& object, const char* member) {
    return object.contains(member) && object[member].is_string() ? object[member].get<std::string>() : std::string();
}

// The caller must have checked that "id" exists. The title falls back from the chat's own title to
// first and last name, then to "@" plus the user name, then to the id, so there is always
// something to show.
TelegramChat chat_of(const nlohmann::json& chat) {
    TelegramChat found{id_text(chat["id"]), text_of(chat, "title"), text_of(chat, "username")};
    if (found.title.empty()) {
        std::string first = text_of(chat, "first_name"), last = text_of(chat, "last_name");
        found.title = last.empty() ? first : first + " " + last;
    }
    if (found.title.empty()) found.title = found.username.empty() ? found.id : "@" + found.username;
    return found;
}

bool is_code_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

void replace_all(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    // The search resumes behind the inserted marker, so a secret that happens to occur in the
    // marker's own text cannot cause an endless loop.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + redacted.size()))
        text.replace(at, secret.size(), redacted);
}

// Works byte by byte and keeps the length, so an offset found in the lowered copy is valid in the
// original text.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

Result<std::vector<TelegramUpdate>> updates_of(const std::string& result) {
    nlohmann::json updates = nlohmann::json::parse(result, nullptr, false);
    if (!updates.is_array()) return internal_error("The Telegram bot API gave an answer that is not a list of updates.");
    std::vector<TelegramUpdate> found;
    for (const auto& update : updates) {
        if (!update.is_object() || !update.contains("update_id") || !update["update_id"].is_number_integer()) continue;
        // The first kind that yields a chat id wins and ends the loop, so an update adds at most
        // one entry. A kind without a usable chat moves on to the next one.
        for (const char* kind : {"message", "edited_message", "channel_post", "my_chat_member", "chat_member"}) {
            if (!update.contains(kind) || !update[kind].is_object() || !update[kind].contains("chat")) continue;
            const nlohmann::json& chat = update[kind]["chat"];
            if (!chat.is_object() || !chat.contains("id")) continue;
            TelegramUpdate entry{update["update_id"].get<std::int64_t>(), chat_of(chat), ""};
            if (entry.chat.id.empty()) continue;
            // Only new messages and channel posts can carry a code. An edited message still names
            // its chat but leaves start_code empty.
            if (std::string(kind) == "message" || std::string(kind) == "channel_post") entry.start_code = start_code_of(text_of(update[kind], "text"));
            found.push_back(entry);
            break;
        }
    }
    return found;
}

std::string start_code_of(const std::string& message_text) {
    const std::string command = "/start";
    if (message_text.rfind(command, 0) != 0) return "";
    std::size_t at = command.size();
    if (at < message_text.size() && message_text[at] == '@')  // "/start@bot_name", as groups send it
        while (at < message_text.size() && message_text[at] != ' ') ++at;
    // A space must follow the command, so "/started x" and a bare "/start" give no code.
    if (at >= message_text.size() || message_text[at] != ' ') return "";
    std::string code = message_text.substr(at + 1);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\n')) code.pop_back();
    if (code.empty() || code.size() > max_start_code_length) return "";
    // "/start@some_bot ab_1 \n" arrives here as "ab_1" and passes. "/start a b" fails on its inner
    // space.
    for (char c : code)
        if (!is_code_character(c)) return "";
    return code;
}

std::string without_bot_token(std::string text, const std::string& token) {
    if (token.empty()) return text;
    std::size_t colon = token.find(':');
    std::string secret = colon == std::string::npos ? token : token.substr(colon + 1);
    // The whole token goes before its secret part. In the other order, "123:abc" would become
    // "123:[bot token]" and the number in front would stay visible.
    replace_all(text, token);
    if (colon != std::string::npos) {
        // Percent-encoded, in either letter case, as it appears inside a URL.
        std::string encoded = token.substr(0, colon) + "%3A" + secret;
        std::string lowered = lower(text);
        for (std::size_t at = lowered.find(lower(encoded)); at != std::string::npos; at = lowered.find(lower(encoded), at + redacted.size())) {
            // Both strings get the same replacement so that their offsets keep matching for the
            // next search.
            text.replace(at, encoded.size(), redacted);
            lowered.replace(at, encoded.size(), redacted);
        }
    }
    replace_all(text, secret);
    return text;
}

Result<std::string> TelegramBot::call(const std::string& method, const std::string& json_body) {
    if (!m_settings.telegram_configured())
        return bad_request("Telegram delivery is not configured on this service: no bot token is set up.");
    std::string base = m_settings.telegram_api_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The token travels in the URL, so unencrypted http is accepted only towards the same machine.
    if (base.rfind("https://", 0) != 0 && !(base.rfind("http://", 0) == 0 && is_loopback_url(base)))
        return internal_error("The service's TELEGRAM_API_URL must be an https URL.");
    const std::string& token = m_settings.telegram_bot_token;
    WebReply reply = web_request(base + "/bot" + token + "/" + method, json_body.empty() ? "{}" : json_body);
    if (reply.status == 0) return internal_error(without_bot_token("Could not reach the Telegram bot API: " + reply.error + ".", token));
    nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (!answer.is_object()) return internal_error("The Telegram bot API answered with HTTP " + std::to_string(reply.status) + ".");
    // The "ok" member decides, not the HTTP status; the status only appears in the message when
    // Telegram gives no description.
    if (answer.value("ok", false) != true) {
        std::string description = text_of(answer, "description");
        return bad_request(description.empty() ? "Telegram refused the request (HTTP " + std::to_string(reply.status) + ")."
                                               : without_bot_token(description, token));
    }
    // The result goes back as JSON text for the caller to parse again; an answer without one gives
    // "null", which updates_of reports as an error.
    return answer.contains("result") ? answer["result"].dump() : std::string("null");
}

std::string TelegramBot::user_name() {
    {
        std::lock_guard lock(m_name_mutex);
        // The initial time point lies in the past, so the first caller refreshes. Callers arriving
        // during that first request get an empty name.
        if (m_name_refreshing || std::chrono::steady_clock::now() < m_name_fresh_until) return m_user_name;
        m_name_refreshing = true;
    }
    auto me = call("getMe", "");
    nlohmann::json bot = me ? nlohmann::json::parse(*me, nullptr, false) : nlohmann::json();
    std::string name = bot.is_object() ? text_of(bot, "username") : "";
    std::lock_guard lock(m_name_mutex);
    // Cleared after a failure too, since a flag left set would make later callers return the old
    // name without asking again.
    m_name_refreshing = false;
    if (!name.empty()) m_user_name = "@" + name;  // a failed refresh keeps the name last known
    std::chrono::steady_clock::duration kept = name.empty() ? std::chrono::steady_clock::duration(name_retry) : name_lifetime;
    m_name_fresh_until = std::chrono::steady_clock::now() + kept;
    return m_user_name;
}

Result<std::vector<TelegramUpdate>> TelegramBot::updates(std::int64_t offset, int limit) {
    // A timeout of 0 makes Telegram answer at once instead of holding the request open until an
    // update arrives.
    auto result = call("getUpdates", nlohmann::json{{"offset", offset}, {"limit", limit}, {"timeout", 0}}.dump());
    if (!result) return result.error();
    return updates_of(*result);
}

Status TelegramBot::drop_webhook() {
    // Pending updates are kept, because start messages waiting among them still have to be read to
    // link their chats.
    auto dropped = call("deleteWebhook", R"({"drop_pending_updates":false})");
    if (!dropped) return dropped.error();
    return success();
}

Status TelegramBot::send_message(const std::string& chat_id, const std::string& text) {
    if (chat_id.empty()) return bad_request("Enter your Telegram chat ID, or use Find my chat, first.");
    // No parse_mode is sent, so characters such as "_" or "<" in a notification arrive as written.
    auto sent = call("sendMessage", nlohmann::json{{"chat_id", chat_id}, {"text", text}, {"disable_web_page_preview", true}}.dump());
    if (!sent) return sent.error();
    return success();
}

}  // namespace halvex
