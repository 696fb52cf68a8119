#pragma once

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace halvex::test {

// The Telegram bot API methods the service calls, served on 127.0.0.1 for one bot token: getMe,
// getUpdates (a 409 conflict while another integration's webhook is set), deleteWebhook and
// sendMessage (recorded).
class BotApiDouble {
public:
    BotApiDouble(std::string token, nlohmann::json updates);
    ~BotApiDouble();
    BotApiDouble(const BotApiDouble&) = delete;
    BotApiDouble& operator=(const BotApiDouble&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void set_webhook() { std::lock_guard lock(m_mutex); m_webhook = true; }
    std::vector<nlohmann::json> sent_messages() const;

private:
    httplib::Server m_server;
    int m_port = 0;
    mutable std::mutex m_mutex;
    bool m_webhook = false;
    nlohmann::json m_updates;
    std::vector<nlohmann::json> m_sent;
    std::thread m_thread;
};

}  // namespace halvex::test
