#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "documents/document_store.h"
#include "usage/usage_store.h"

namespace halvex {

// The usage summary of a usage account this month: the plan of its organisations document (the
// "free" plan when it has none, as a user without an organisation) and the tokens it used.
nlohmann::json current_usage(DocumentStore& documents, UsageStore& usage, const std::string& account);

}  // namespace halvex
