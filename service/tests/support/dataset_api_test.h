#pragma once

#include "support/dataset_imports.h"
#include "support/service_test.h"

namespace halvex::test {

// A signed-up user with an organisation of their own, calling the datasets API in it.
class DatasetApiTest : public OrganisationTest {
protected:
    DatasetApi api() const { return DatasetApi(client, user, organisation); }
};

}  // namespace halvex::test
