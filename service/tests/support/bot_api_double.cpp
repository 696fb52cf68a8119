#include "support/bot_api_double.h"

namespace halvex::test {

namespace {

void answer(httplib::Response& response, int status, const nlohmann::json& body) { response.status = status, response.set_content(body.dump(), "application/json"); }

}  // namespace

BotApiDouble::BotApiDouble(std::string token, nlohmann::json updates) : m_updates(std::move(updates)) {
    std::string prefix = "/bot" + token + "/";
    m_server.Post(prefix + "getMe", [](const httplib::Request&, httplib::Response& response) {
        answer(response, 200, {{"ok", true}, {"result", {{"id", 42}, {"is_bot", true}, {"username", "HalvexTestBot"}}}});
    });
    m_server.Post(prefix + "getUpdates", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        if (m_webhook)
            return answer(response, 409, {{"ok", false}, {"error_code", 409},
                                          {"description", "Conflict: can't use getUpdates method while webhook is active; use deleteWebhook to delete the webhook first"}});
        answer(response, 200, {{"ok", true}, {"result", m_updates}});
    });
    m_server.Post(prefix + "deleteWebhook", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        m_webhook = false;
        answer(response, 200, {{"ok", true}, {"result", true}});
    });
    m_server.Post(prefix + "sendMessage", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(nlohmann::json::parse(request.body, nullptr, false));
        answer(response, 200, {{"ok", true}, {"result", {{"message_id", m_sent.size()}}}});
    });
    m_server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404) answer(response, 404, {{"ok", false}, {"error_code", 404}, {"description", "Not Found"}});
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::yield();
}

BotApiDouble::~BotApiDouble() {
    m_server.stop();
    m_thread.join();
}

std::vector<nlohmann::json> BotApiDouble::sent_messages() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

}  // namespace halvex::test
