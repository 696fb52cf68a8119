#pragma once

#include <string>

#include "agent/understanding/analyst_query.h"

namespace halvex {

// What a follow-up changed in the query it builds on, as the interpretation line opens with it:
// "Same as before, with region South instead of North." Empty when nothing changed.
std::string follow_up_change(const AnalystQuery& before, const AnalystQuery& after, const DatasetSource& source);

}  // namespace halvex
