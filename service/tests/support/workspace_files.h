#pragma once

#include <map>
#include <string>
#include <vector>

#include "seed/demo_orders.h"
#include "support/service_client.h"

namespace halvex::test {

// One row of a data source: each header mapped to the cell's text.
using Record = std::map<std::string, std::string>;

// The organisation whose data sources the user's chat reads (the scope of its integrations_config).
std::string organisation_of(const ServiceClient& client, const TestUser& user);

// Imports `table` the way the Web UI's file import stores a spreadsheet named `file_name`: the new
// integrations_config entry first with the earlier entries after it, then one integration_data
// document per row (at most 300, then a summary document). Returns the new integration id; throws
// when the service refuses a write.
std::string import_file(const ServiceClient& client, const TestUser& user, const std::string& organisation_id,
                        const std::string& file_name, const Table& table);

// The rows stored for the data source named `source_name`, read back through the document API.
std::vector<Record> stored_records(const ServiceClient& client, const TestUser& user, const std::string& source_name);

// The rows of `table` as records.
std::vector<Record> records_of(const Table& table);

}  // namespace halvex::test
