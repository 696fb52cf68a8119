#pragma once

#include <gtest/gtest.h>

#include "support/service_client.h"
#include "support/service_process.h"

namespace halvex::test {

// Each test gets its own service with a fresh data folder.
class ServiceTest : public ::testing::Test {
protected:
    ServiceProcess service;
    ServiceClient client{service.port()};
};

// A signed-up user with an organisation of their own, on a service of the test's own.
class OrganisationTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    TestUser user;
    std::string organisation;
};

}  // namespace halvex::test
