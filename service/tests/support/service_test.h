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

}  // namespace halvex::test
