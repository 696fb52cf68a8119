#pragma once

#include <string>

#include "storage/database.h"

namespace halvex {

// Writes the agent action log's entry for a change to a dataset ("dataset.imported", "dataset.replaced",
// "dataset.deleted"), marked as written by the service, within the caller's transaction on `connection`
// so that the entry and the change are kept together or not at all.
void record_dataset_action(Connection& connection, const std::string& user_id, const std::string& organisation_id, const std::string& action,
                           const std::string& dataset_id, const std::string& summary);

}  // namespace halvex
