#pragma once

#include <string>

#include "support/service_client.h"
#include "support/service_process.h"

namespace halvex::test {

// The demo user signed in: the session value (as the cookie and fallback header carry it) and a JWT.
struct DemoSession {
    std::string session_value;
    std::string jwt;

    // The Cookie header a browser of the web deployment sends with this session.
    Headers cookie() const;
};

// Seeds the demo workspace into the running service's data folder and signs its user in; throws when
// either fails.
DemoSession sign_in_demo(const ServiceClient& client, const ServiceProcess& service);

}  // namespace halvex::test
