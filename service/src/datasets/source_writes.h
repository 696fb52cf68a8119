#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.h"
#include "storage/database.h"

namespace halvex {

// Changes to an organisation's sources made within the caller's transaction on `connection`, so that a
// dataset's table, records, configuration entry and log entry change together or not at all.

// The integrations_config list of the user within the organisation, read strictly: no record is an
// empty list; a record whose value is not a list (as JSON or as JSON text) fails with 409, so that a
// list nobody can read is never overwritten.
Result<nlohmann::json> read_source_list(Connection& connection, const std::string& user_id, const std::string& organisation_id);
void write_source_list(Connection& connection, const std::string& user_id, const std::string& organisation_id, const nlohmann::json& list);

// Takes the source's entry out of every member's list within the organisation (read strictly).
Status remove_from_source_lists(Connection& connection, const std::string& organisation_id, const std::string& integration_id);

// Deletes the integration_data records of the source; returns how many there were.
std::size_t delete_source_records(Connection& connection, const std::string& organisation_id, const std::string& integration_id);
void insert_source_records(Connection& connection, const std::vector<nlohmann::json>& documents, const std::string& created_by);

}  // namespace halvex
