/*
 * Signs the demo user in by way of the service's own seeding command. The password is read from
 * that command's output, exchanged for a session, and the session for a JWT; each step needs the
 * one before and throws when it fails.
 */
#include "support/demo_session.h"

#include <regex>
#include <stdexcept>

namespace halvex::test {

Headers DemoSession::cookie() const { return {{"Cookie", "a_session_" + project_id + "=" + session_value}}; }

DemoSession sign_in_demo(const ServiceClient& client, const ServiceProcess& service) {
    CompletedRun seeded = run_service_command({"--seed-demo", "--data", service.data_dir().string()});
    // The match points into seeded.output, so `seeded` must stay alive until the password has been
    // copied out.
    std::smatch password;
    if (seeded.exit_code != 0 || !std::regex_search(seeded.output, password, std::regex("password: (\\S+)")))
        throw std::runtime_error("seeding the demo workspace failed: " + seeded.output);
    Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", "demo@halvex.local"}, {"password", password[1].str()}});
    if (session.status != 201) throw std::runtime_error("demo sign-in failed: " + session.text);
    // The header holds a JSON object of cookie names and values. It is sent on unchanged to
    // authorise the JWT request.
    std::string fallback = session.header("x-fallback-cookies");
    DemoSession demo{nlohmann::json::parse(fallback)["a_session_" + project_id].get<std::string>(), ""};
    Reply jwt = client.v1("POST", "/v1/account/jwts", nlohmann::json::object(), {{"X-Fallback-Cookies", fallback}});
    if (jwt.status != 201) throw std::runtime_error("demo JWT failed: " + jwt.text);
    demo.jwt = jwt.body["jwt"];
    return demo;
}

}  // namespace halvex::test
