/*
 * Provides a demo sign-in for tests that need a full TestUser. It seeds through the service
 * command, reads the password from the output, opens a session and fetches a JWT with it,
 * recording failed checks as test failures along the way.
 */
#pragma once

#include <gtest/gtest.h>

#include <regex>

#include "support/service_client.h"
#include "support/service_process.h"

namespace halvex::test {

// Seeds the demo workspace into the running service's data folder and signs its user in (id, e-mail,
// session and JWT filled).
inline TestUser sign_in_demo(const ServiceProcess& service, const ServiceClient& client) {
    CompletedRun seeded = run_service_command({"--seed-demo", "--data", service.data_dir().string()});
    // An EXPECT records the failure and carries on, since a function that returns a value cannot
    // use ASSERT.
    EXPECT_EQ(seeded.exit_code, 0) << seeded.output;
    std::smatch match;
    EXPECT_TRUE(std::regex_search(seeded.output, match, std::regex("password: (\\S+)"))) << seeded.output;
    // Without a match, match[1] is an empty string, and the sign-in below is then tried with an
    // empty password.
    TestUser demo{"", "demo@halvex.local", match[1].str(), "", ""};
    Reply session = client.v1("POST", "/v1/account/sessions/email", nlohmann::json{{"email", demo.email}, {"password", demo.password}});
    EXPECT_EQ(session.status, 201) << session.text;
    demo.id = session.body.value("userId", "");
    std::string fallback_cookies = session.header("x-fallback-cookies");
    demo.session_value = nlohmann::json::parse(fallback_cookies, nullptr, false).value("a_session_" + project_id, "");
    demo.jwt = client.v1("POST", "/v1/account/jwts", nlohmann::json::object(), demo.session()).body.value("jwt", "");
    return demo;
}

}  // namespace halvex::test
