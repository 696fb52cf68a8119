/*
 * Imitates a bot HTTP API on a local port, so that code talking to it can be tested without the
 * network. A background thread runs the server, whose handlers answer under the path of the given
 * token, while the test adds updates and reads sent messages from its own thread. Both sides take
 * m_mutex for the state they share. m_changed signals two things: that a getMe call has arrived,
 * and that held calls may go on.
 */
#include "support/bot_api_double.h"

namespace halvex::test {

namespace {

void answer(httplib::Response& response, int status, const nlohmann::json& body) { response.status = status, response.set_content(body.dump(), "application/json"); }

std::int64_t offset_of(const httplib::Request& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // A body that is not JSON, or an offset that is absent or not an integer, counts as 0.
    return body.is_object() && body.contains("offset") && body["offset"].is_number_integer() ? body["offset"].get<std::int64_t>() : 0;
}

}  // namespace

BotApiDouble::BotApiDouble(std::string token, nlohmann::json updates) : m_token(std::move(token)), m_updates(std::move(updates)) {
    std::string prefix = "/bot" + m_token + "/";
    // Every method of the echoing double fails with the token in its description.
    auto echoed = [this](const httplib::Request& request, httplib::Response& response) {
        std::string encoded = m_token;
        // The token must contain a colon, since replace() throws when find() returns npos.
        // "123:abc" becomes "123%3aabc", so the description carries this encoded form as well as
        // the request path.
        encoded.replace(encoded.find(':'), 1, "%3a");
        answer(response, 401, {{"ok", false}, {"error_code", 401},
                               {"description", "Unauthorized: no bot at " + request.path + " (token " + encoded + ")"}});
    };
    // Runs ahead of the routes, so in echo mode even unknown methods get the 401. Otherwise the
    // lock ends with this handler, and the route's handler can then take m_mutex itself.
    m_server.set_pre_routing_handler([this, echoed](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        if (!m_echo_token) return httplib::Server::HandlerResponse::Unhandled;
        echoed(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server.Post(prefix + "getMe", [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        // Counted and announced before the wait, so a test can see that a call has arrived while
        // it is still held.
        ++m_get_me_calls;
        m_changed.notify_all();
        // Waiting gives up the mutex, so other requests and the test's own calls proceed while
        // this one is held.
        m_changed.wait(lock, [this] { return !m_get_me_held; });
        answer(response, 200, {{"ok", true}, {"result", {{"id", 42}, {"is_bot", true}, {"username", "HalvexTestBot"}}}});
    });
    m_server.Post(prefix + "getUpdates", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        if (m_webhook)
            return answer(response, 409, {{"ok", false}, {"error_code", 409},
                                          {"description", "Conflict: can't use getUpdates method while webhook is active; use deleteWebhook to delete the webhook first"}});
        std::int64_t offset = offset_of(request);
        nlohmann::json pending = nlohmann::json::array();
        // Updates are filtered but never removed: with ids 1 to 3, offset 3 returns only the last,
        // and a later call with offset 0 returns all three again. An empty result is answered at
        // once, without long polling.
        for (const auto& update : m_updates)
            if (update["update_id"].get<std::int64_t>() >= offset) pending.push_back(update);
        answer(response, 200, {{"ok", true}, {"result", pending}});
    });
    m_server.Post(prefix + "deleteWebhook", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        m_webhook = false;
        answer(response, 200, {{"ok", true}, {"result", true}});
    });
    m_server.Post(prefix + "sendMessage", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(nlohmann::json::parse(request.body, nullptr, false));
        // The size is taken after the push, so message ids count from 1.
        answer(response, 200, {{"ok", true}, {"result", {{"message_id", m_sent.size()}}}});
    });
    m_server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // The error handler also runs for the 401 and 409 answers above; the test for 404 keeps
        // their bodies from being replaced.
        if (response.status == 404) answer(response, 404, {{"ok", false}, {"error_code", 404}, {"description", "Not Found"}});
    });
    // Binding happens before the thread starts, so the port is already known when the constructor
    // returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server reports that it is running, so a test can
    // connect straight away.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::yield();
}

BotApiDouble::~BotApiDouble() {
    // Has to come first: a getMe handler still waiting would keep the server thread from
    // finishing, and join() would block.
    release_get_me();
    m_server.stop();
    m_thread.join();
}

void BotApiDouble::add_update(nlohmann::json update) {
    std::lock_guard lock(m_mutex);
    std::int64_t next = 1;
    // Takes one more than the highest id so far: ids 5 and 9 give 10, and an empty list gives 1.
    // An "update_id" the caller set is overwritten.
    for (const auto& existing : m_updates) next = std::max(next, existing["update_id"].get<std::int64_t>() + 1);
    update["update_id"] = next;
    m_updates.push_back(std::move(update));
}

void BotApiDouble::add_start_message(std::int64_t chat_id, const std::string& first_name, const std::string& text) {
    add_update({{"message", {{"chat", {{"id", chat_id}, {"type", "private"}, {"first_name", first_name}}}, {"text", text}}}});
}

void BotApiDouble::release_get_me() {
    std::lock_guard lock(m_mutex);
    m_get_me_held = false;
    m_changed.notify_all();
}

bool BotApiDouble::wait_for_get_me_calls(std::size_t count) {
    std::unique_lock lock(m_mutex);
    // The count is checked before any waiting, so calls that came earlier are included. Returns
    // false if a minute passes without reaching `count`.
    return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_get_me_calls >= count; });
}

std::size_t BotApiDouble::get_me_calls() const {
    std::lock_guard lock(m_mutex);
    return m_get_me_calls;
}

std::vector<nlohmann::json> BotApiDouble::sent_messages() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

}  // namespace halvex::test
