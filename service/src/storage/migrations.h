#pragma once

#include "storage/database.h"

namespace halvex {

// Brings the schema up to date: applies each numbered migration above PRAGMA user_version, each in
// its own transaction together with the version bump.
void migrate(Database& database);

}  // namespace halvex
