#pragma once

#include "support/dataset_imports.h"
#include "support/service_test.h"

namespace halvex::test {

// A signed-up user with an organisation of their own, calling the datasets API in it.
class DatasetApiTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    TestUser user;
    std::string organisation;
    DatasetApi api() const { return DatasetApi(client, user, organisation); }
};

}  // namespace halvex::test
