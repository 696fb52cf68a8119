#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace halvex::test {

// The Telegram bot API methods the service calls, served on 127.0.0.1 for one bot token: getMe,
// getUpdates (from the requested offset on, like Telegram; a 409 conflict while another
// integration's webhook is set), deleteWebhook and sendMessage (recorded).
class BotApiDouble {
public:
    BotApiDouble(std::string token, nlohmann::json updates);
    ~BotApiDouble();
    BotApiDouble(const BotApiDouble&) = delete;
    BotApiDouble& operator=(const BotApiDouble&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void set_webhook() { std::lock_guard lock(m_mutex); m_webhook = true; }
    // Adds an update after those given so far; its update_id is the next free one.
    void add_update(nlohmann::json update);
    // A "/start <code>" message from a private chat, as a start link sends it.
    void add_start_message(std::int64_t chat_id, const std::string& first_name, const std::string& text);
    // From now on every method fails with a description that carries the token, in the request's URL
    // and percent-encoded, as a misbehaving proxy might answer.
    void echo_token_in_errors() { std::lock_guard lock(m_mutex); m_echo_token = true; }
    // getMe answers only once released; calls arriving meanwhile wait.
    void hold_get_me() { std::lock_guard lock(m_mutex); m_get_me_held = true; }
    void release_get_me();
    // Waits until `count` getMe calls have arrived (held or answered); false when they have not
    // within a minute.
    bool wait_for_get_me_calls(std::size_t count);
    std::size_t get_me_calls() const;
    std::vector<nlohmann::json> sent_messages() const;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::string m_token;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_webhook = false;
    bool m_echo_token = false;
    bool m_get_me_held = false;
    std::size_t m_get_me_calls = 0;
    nlohmann::json m_updates;
    std::vector<nlohmann::json> m_sent;
    std::thread m_thread;
};

}  // namespace halvex::test
